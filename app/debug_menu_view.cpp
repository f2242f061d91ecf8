#include "app/debug_menu_view.h"

#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/debug/debug_manager.h"

namespace app {

namespace {

// One menu button: shows an entry's label (or the toggle label) and runs its action on a click.
class DebugButton : public engine::ComponentBase<DebugButton>, public engine::IPointerClickHandler {
 private:
  engine::Ref<DebugManager> debug;
  engine::Ref<engine::Text> text;
  int entry = -1;  // -1: the toggle button
  engine::Ref<engine::GameObject> menu;

 public:
  // The manager whose entries it shows, and which entry (-1: the toggle button, which shows and
  // hides `menu`).
  struct Links {
    engine::Ref<DebugManager> debug;
    int entry = -1;
    engine::Ref<engine::GameObject> menu;
  };

  // The label the button draws on; set when the button is made.
  explicit DebugButton(engine::Text* label) : text(label) {}
  void Setup(const Links& links) {
    debug = links.debug;
    entry = links.entry;
    menu = links.menu;
  }

  void OnPointerClick(engine::PointerEventData&) override {
    DebugManager* d = debug.get();
    if (!d) return;
    if (entry < 0) {
      if (menu) menu->SetActive(!menu->activeSelf());
    } else if (static_cast<size_t>(entry) < d->entries().size()) {
      d->entries()[static_cast<size_t>(entry)].onClick();
    }
  }
  void LateUpdate() override {
    DebugManager* d = debug.get();
    engine::Text* t = text.get();
    if (!d || !t || (entry >= 0 && static_cast<size_t>(entry) >= d->entries().size())) return;
    const std::string& label = entry < 0 ? d->toggleLabel() : d->entries()[static_cast<size_t>(entry)].label;
    if (t->text() != label) t->set_text(label);
  }
};

DebugButton* Button(engine::Scene& scene, engine::Transform* parent, engine::Vector2 anchor, engine::Vector2 pos,
                    engine::Vector2 size) {
  engine::GameObject* go = scene.CreateGameObject("DebugButton", parent);
  auto* img = go->AddComponent<engine::Image>();
  img->set_color({0.08f, 0.08f, 0.12f, 0.8f});
  auto* rt = go->AddComponent<engine::RectTransform>();
  rt->set_anchorMin(anchor);
  rt->set_anchorMax(anchor);
  rt->set_sizeDelta(size);
  rt->set_anchoredPosition(pos);
  engine::GameObject* label = scene.CreateGameObject("Text", go->transform());
  auto* text = label->AddComponent<engine::Text>();
  text->set_fontSize(34);
  text->set_color({1, 1, 1, 1});
  text->set_alignment(engine::TextAnchor::MiddleCenter);
  text->set_raycastTarget(false);
  auto* lrt = label->AddComponent<engine::RectTransform>();
  lrt->set_anchorMin({0, 0});
  lrt->set_anchorMax({1, 1});
  lrt->set_sizeDelta({0, 0});
  return go->AddComponent<DebugButton>(text);
}

}  // namespace

void BuildDebugMenuView(engine::Scene& scene, DebugManager& debug) {
  engine::UiSystem::Install(scene.engine());
  engine::GameObject* root = scene.CreateGameObject("DebugMenu", debug.transform());
  root->AddComponent<engine::Canvas>()->set_sortingOrder(100);
  root->AddComponent<engine::CanvasScaler>();
  root->AddComponent<engine::GraphicRaycaster>();
  debug.Setup(root);

  engine::GameObject* menu = scene.CreateGameObject("Entries", root->transform());
  menu->SetActive(false);
  DebugButton* toggle = Button(scene, root->transform(), {0.5f, 1}, {0, -330}, {260, 80});
  toggle->Setup({.debug = &debug, .entry = -1, .menu = menu});
  // The entries exist once the manager is initialised; eight rows are laid out for them.
  for (int i = 0; i < 8; ++i) {
    DebugButton* b = Button(scene, menu->transform(), {0.5f, 1}, {0, -430.0f - 100.0f * static_cast<float>(i)}, {420, 90});
    b->Setup({.debug = &debug, .entry = i, .menu = nullptr});
  }
}

}  // namespace app
