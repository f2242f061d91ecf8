#pragma once
// The haptics toggle of the game screen: a button with two icons, `_on` shown while the player's
// vibration setting is on and `_off` while it is off.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/input/bd_button.h"

class Data;

class VibrationButton : public engine::ComponentBase<VibrationButton> {
 public:
  engine::Ref<BdButton> _button;
  engine::Ref<engine::GameObject> _on;
  engine::Ref<engine::GameObject> _off;

  BdButton* button() const { return _button.get(); }
  // Shows the button with the icon of the saved setting.
  void Initialize(Data& data);
  // Flips the player's vibration setting, updates the icons and saves at once.
  void OnClick(Data& data);

 private:
  void ShowSetting(bool on);
};
