#pragma once
// The haptics toggle of the game screen.
#include "engine/core/component.h"
#include "engine/core/ref_remap.h"
#include "game/input/bd_button.h"

class Data;

class VibrationButton : public engine::ComponentBase<VibrationButton> {
 public:
  engine::Ref<BdButton> _button;
  BdButton* button() const { return _button.get(); }
  // Flips the player's vibration setting and saves it at once.
  void OnClick(Data& data);
  void RemapRefs(engine::RefRemap& remap) override { remap(_button); }
};
