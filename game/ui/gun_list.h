#pragma once
// The weapon list: a panel that slides up from the bottom with one button per owned gun; the gun
// picked is handed back the moment the list closes, while the panel slides out on its own.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fresh_on_copy.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/data/gun_type.h"
#include "game/flow/manual_coroutine.h"
#include "game/input/bd_button.h"
#include "game/ui/gun_list_button.h"

class Data;

class GunList : public engine::ComponentBase<GunList> {
 public:
  GunList() = default;
  GunList(const GunList&) = default;

  static constexpr float kHiddenY = -600;
  static constexpr float kSlideDuration = 0.3f;

  // The sliding panel, its close button and tiled background, the template of one gun button
  // (kept inactive, copied per owned gun) and the parent of the copies.
  struct Links {
    engine::Ref<engine::RectTransform> panel;
    engine::Ref<BdButton> closeButton;
    engine::Ref<engine::RawImage> background;
    engine::Ref<GunListButton> buttonPrefab;
    engine::Ref<engine::Transform> buttonRoot;
  };

  void Setup(const Links& links);
  engine::RectTransform* panel() const { return _root.get(); }
  BdButton* closeButton() const { return _closeButton.get(); }

  // Hides the panel.
  void Initialize();
  // Opens the list for the user's guns; `onComplete` receives the chosen gun as the list closes.
  engine::Routine CoOpen(Data& data, std::function<void(GunType)> onComplete);

  // The buttons of the list now open (or last opened), in list order.
  const std::vector<engine::Ref<GunListButton>>& buttons() const { return _buttons.value; }
  bool closing() const { return _coroutine.value != nullptr; }

  // Scrolls the tiled background and advances the slide-out.
  void Update() override;

 private:
  engine::Ref<engine::RectTransform> _root;
  engine::Ref<BdButton> _closeButton;
  engine::Ref<engine::RawImage> _bg;
  engine::Ref<GunListButton> _buttonPrefab;
  engine::Ref<engine::Transform> _buttonRoot;
  float _buttonSpacing = 320;  // between button centres, in a row centred on the button root

  engine::Routine CoClose();
  void SetPanelY(float y);

  engine::FreshOnCopy<std::unique_ptr<ManualCoroutine>> _coroutine;
  engine::FreshOnCopy<std::vector<engine::Ref<GunListButton>>> _buttons;
};
