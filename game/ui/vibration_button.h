#pragma once
// The haptics toggle of the game screen: a button with two icons, one shown while the player's
// vibration setting is on and the other while it is off.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/input/bd_button.h"

class Data;

class VibrationButton : public engine::ComponentBase<VibrationButton> {
 public:
  // The button that takes the clicks and its two icons.
  struct Links {
    engine::Ref<BdButton> button;
    engine::Ref<engine::GameObject> on;
    engine::Ref<engine::GameObject> off;
  };

  void Setup(const Links& links) {
    _button = links.button;
    _on = links.on;
    _off = links.off;
  }
  BdButton* button() const { return _button.get(); }
  engine::GameObject* onIcon() const { return _on.get(); }
  engine::GameObject* offIcon() const { return _off.get(); }
  // Shows the button with the icon of the saved setting.
  void Initialize(Data& data);
  // Flips the player's vibration setting, updates the icons and saves at once.
  void OnClick(Data& data);

 private:
  void ShowSetting(bool on);

  engine::Ref<BdButton> _button;
  engine::Ref<engine::GameObject> _on;
  engine::Ref<engine::GameObject> _off;
};
