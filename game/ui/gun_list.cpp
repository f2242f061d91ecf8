/*
 * Runs the weapon list from opening to closing. CoOpen rebuilds the buttons, slides the panel in
 * and polls for clicks each frame until the close button is hit. It then leaves the slide-out to
 * Update and reports the selection, so the caller goes on while the panel is still moving.
 */
#include "game/ui/gun_list.h"

#include "engine/core/engine.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "game/data/data.h"
#include "game/effects/lerp_util.h"
#include "game/ui/ui_sprites.h"

void GunList::Setup(const Links& links) {
  _root = links.panel;
  _closeButton = links.closeButton;
  _bg = links.background;
  _buttonPrefab = links.buttonPrefab;
  _buttonRoot = links.buttonRoot;
}

void GunList::Initialize() {
  if (engine::RectTransform* r = _root.get()) r->gameObject()->SetActive(false);
}

void GunList::SetPanelY(float y) {
  if (engine::RectTransform* r = _root.get()) r->set_anchoredPosition({0, y});
}

engine::Routine GunList::CoOpen(Data& data, std::function<void(GunType)> onComplete) {
  // Drops a slide-out still in progress; otherwise Update would keep pulling the panel down and
  // finally hide the reopened list.
  _coroutine.value.reset();
  GunType selection = data.user.gunType;

  if (engine::Transform* parent = _buttonRoot.get()) {
    engine::Scene& scene = *gameObject()->scene();
    // Loops over a copy of the child list, so destroying a child cannot disturb the iteration.
    for (engine::Transform* child : std::vector<engine::Transform*>(parent->children())) scene.Destroy(child->gameObject());
    _buttons.value.clear();
    const float count = static_cast<float>(data.user.gunTypes.size());
    if (GunListButton* prefab = _buttonPrefab.get())
      for (GunType gun : data.user.gunTypes) {
        engine::GameObject* copy = scene.Instantiate(*prefab->gameObject(), parent);
        copy->SetActive(true);
        auto* b = copy->GetComponent<GunListButton>();
        b->Initialize(gun, engine().resources().Load<engine::Sprite>(std::string("GunIcons/") + ScreenSprites::GunName(gun)));
        b->SetSelected(gun == data.user.gunType);
        // The number of buttons stored so far serves as the index, so the new one must be added
        // after this. Three guns land at -320, 0 and 320, two at -160 and 160.
        if (auto* rt = copy->GetComponent<engine::RectTransform>())
          rt->set_anchoredPosition({(static_cast<float>(_buttons.value.size()) - (count - 1) * 0.5f) * _buttonSpacing, 0});
        _buttons.value.emplace_back(b);
      }
  }

  if (engine::RectTransform* r = _root.get()) r->gameObject()->SetActive(true);
  // Progress 0 gives y = -600, 0.5 gives -300 and 1 gives 0; a value above 1 overshoots, so 1.1
  // gives 60.
  co_yield engine::MakeRoutine([&] {
    return LerpUtil::CoOutBack(kSlideDuration, [this](float p) { SetPanelY(kHiddenY + (0 - kHiddenY) * p); }, true);
  });

  while (true) {
    bool close = _closeButton && _closeButton->justClicked();
    GunListButton* clicked = nullptr;
    for (auto& ref : _buttons.value)
      if (GunListButton* b = ref.get(); b && b->justClicked()) {
        clicked = b;
        break;
      }
    // Handled before the close test, so a gun clicked in the same frame as the close button still
    // counts. Without a click the selection stays the user's current gun.
    if (clicked) {
      selection = clicked->gunType();
      for (auto& ref : _buttons.value)
        if (GunListButton* b = ref.get()) b->SetSelected(b == clicked);
    }
    if (close) break;
    co_yield nullptr;
  }

  _coroutine.value = std::make_unique<ManualCoroutine>(CoClose());
  if (onComplete) onComplete(selection);
}

engine::Routine GunList::CoClose() {
  co_yield engine::MakeRoutine([&] {
    return LerpUtil::CoOutBack(kSlideDuration, [this](float p) { SetPanelY(0 + (kHiddenY - 0) * p); }, true);
  });
  if (engine::RectTransform* r = _root.get()) r->gameObject()->SetActive(false);
}

void GunList::Update() {
  // Unscaled time keeps the background scrolling whatever the time scale is.
  if (engine::RawImage* bg = _bg.get()) bg->set_uvRect({engine().time().unscaledTime(), 0, 5, 5});
  if (_coroutine.value && !_coroutine.value->MoveNext()) _coroutine.value.reset();
}

