#pragma once
// A one-line console on the platform's text keyboard: whatever the player types and ends with a line
// break (or by closing the keyboard with "done") is trimmed and handed to OnInputDone; Output shows a
// message in the keyboard's text field.
//
// On desktop the keyboard is SDL text input: typed text arrives through the input state, Return adds
// a line break, Backspace removes the last character and Escape cancels the keyboard.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"

namespace engine {
class InputState;
}

namespace Tessel {

// The platform's text keyboard as KeyboardUI uses it.
class TouchScreenKeyboard {
 public:
  enum class Status { Visible, Done, Canceled, LostFocus };

  TouchScreenKeyboard(std::string text, std::string placeholder);
  ~TouchScreenKeyboard();
  TouchScreenKeyboard(const TouchScreenKeyboard&) = delete;
  TouchScreenKeyboard& operator=(const TouchScreenKeyboard&) = delete;

  std::string text;
  std::string placeholder;
  Status status = Status::Visible;
  bool active = true;

  // Applies the frame's typed text and editing keys.
  void Feed(const engine::InputState& input);
};

class KeyboardUI : public engine::ComponentBase<KeyboardUI> {
 public:
  KeyboardUI() = default;
  KeyboardUI(const KeyboardUI& o);

  std::string PlaceHolder;
  std::function<void(const std::string&)> OnInputDone;

  void Open();
  void Close();
  void Output(const std::string& message);

  TouchScreenKeyboard* keyboard() const { return _keyboard.get(); }

  void Update() override;      // feeds the keyboard and runs a pending reopening
  void LateUpdate() override;  // takes finished lines after the frame's updates
  void OnDisable() override { Close(); }

 private:
  void Open(const std::string& text);
  void ReOpen();

  std::unique_ptr<TouchScreenKeyboard> _keyboard;
  std::optional<std::string> _lastOutput;
  bool _first = true;
  double reopenAt_ = -1;  // real time of a pending reopening, −1 when none
};

}  // namespace Tessel
