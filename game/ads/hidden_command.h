#pragma once
// A hidden tap code on the screen. It sits with the screen UI as a pointer-event raycaster that
// never reports a hit, so it blocks no control and only watches presses.
//
// The screen is a 3 × 3 grid read like a keypad: 7 8 9 at the top, 4 5 6 in the middle, 1 2 3 at
// the bottom. Each new press appends the digit of its cell to `word` (keeping the last
// password-length digits); when `word` equals `password`, onMatch runs. A press held over several
// queries adds one digit.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/math/vector3.h"
#include "engine/ui/graphic_raycaster.h"

namespace Tessel {

class HiddenCommand final : public engine::ComponentBase<HiddenCommand, engine::PressWatchRaycaster> {
 public:
  struct PointerData {
    engine::Vector2 position;  // pixels, origin bottom-left
    bool pressed = false;
  };

  HiddenCommand() = default;
  explicit HiddenCommand(std::string code) { SetPassword(std::move(code)); }

  // Digits 1 to 9; resets `word` to as many spaces.
  void SetPassword(std::string code);
  const std::string& password() const { return password_; }
  const std::string& word() const { return word_; }
  void set_onMatch(std::function<void()> action) { onMatch = std::move(action); }

  // One query with the pointer's state: a press that was not down before adds its cell's digit.
  void Query(const PointerData& pointer, float screenWidth, float screenHeight);
  // From the screen UI's event system: every new press of any pointer, before it is sent.
  void OnPress(const engine::PointerEventData& pointer) override;
  // The event camera it reports (none for a screen-space overlay).
  engine::Camera* eventCamera() const override { return myCamera; }
  engine::Camera* myCamera = nullptr;

 private:
  std::string password_;
  std::string word_;
  bool down = false;
  std::function<void()> onMatch;
};

}  // namespace Tessel
