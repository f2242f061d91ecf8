/*
 * Runs a text keyboard as a small console. Update feeds the frame's keys to the keyboard, and
 * LateUpdate then closes a cancelled one or takes a finished entry, trims it and passes it to
 * OnInputDone. _lastOutput holds the text the program itself put into the field, so that
 * LateUpdate can tell it from typed text. SDL text input is switched on and off with the lifetime
 * of the keyboard object.
 */
#include "game/support/keyboard_ui.h"

#include <SDL.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/platform/input_state.h"

namespace Tessel {

namespace {

engine::RuntimePlatform PlatformOf(engine::Engine& e) {
  const engine::Device* device = e.Get<engine::Device>();
  // Without a device the answer is a desktop platform, so neither phone branch below runs.
  return device ? device->platform() : engine::RuntimePlatform::LinuxPlayer;
}

std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n\f\v";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

// Removes the last UTF-8 character.
void PopCharacter(std::string& s) {
  while (!s.empty()) {
    const auto c = static_cast<unsigned char>(s.back());
    s.pop_back();
    // Continuation bytes have the form 10xxxxxx, so popping goes on until the lead byte is gone:
    // "é" (C3 A9) loses A9, then C3.
    if ((c & 0xC0u) != 0x80u) break;
  }
}

bool SdlVideo() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

TouchScreenKeyboard::TouchScreenKeyboard(std::string initial, std::string hint)
    : text(std::move(initial)), placeholder(std::move(hint)) {
  if (SdlVideo()) SDL_StartTextInput();
}

TouchScreenKeyboard::~TouchScreenKeyboard() {
  if (SdlVideo()) SDL_StopTextInput();
}

void TouchScreenKeyboard::Feed(const engine::InputState& input) {
  if (status != Status::Visible) return;
  text += input.inputString();
  if (input.GetKeyDown("backspace")) PopCharacter(text);
  if (input.GetKeyDown("return") || input.GetKeyDown("keypad enter")) text += '\n';
  if (input.GetKeyDown("escape")) status = Status::Canceled;
}

// Copies the settings only: the copy starts with no keyboard, no last output and no pending
// reopening.
KeyboardUI::KeyboardUI(const KeyboardUI& o) : ComponentBase(o), PlaceHolder(o.PlaceHolder), OnInputDone(o.OnInputDone) {}

void KeyboardUI::Open() {
  const bool iPhone = PlatformOf(engine()) == engine::RuntimePlatform::IPhonePlayer;
  // _first is cleared by every opening, including one made through Output, so the placeholder text
  // is offered at most once per component.
  Open(iPhone && _first ? PlaceHolder : std::string());
}

void KeyboardUI::Open(const std::string& text) {
  _lastOutput = text;
  _first = false;
  _keyboard = std::make_unique<TouchScreenKeyboard>(text, PlaceHolder);
}

void KeyboardUI::ReOpen() {
  reopenAt_ = -1;
  Open(_lastOutput.value_or(std::string()));
}

void KeyboardUI::Close() {
  _lastOutput.reset();
  if (_keyboard) _keyboard->active = false;
  _keyboard.reset();
  reopenAt_ = -1;
}

void KeyboardUI::Output(const std::string& message) {
  engine::Log::Info(message);
  if (_keyboard) {
    const engine::RuntimePlatform platform = PlatformOf(engine());
    if (platform == engine::RuntimePlatform::IPhonePlayer) _keyboard->active = true;
    _lastOutput = message;
    _keyboard->text = message;
    // A keyboard that is done gets a new one half a second later; ReOpen fills it with
    // _lastOutput, which is this message.
    if (platform == engine::RuntimePlatform::Android && _keyboard->status == TouchScreenKeyboard::Status::Done)
      reopenAt_ = engine().time().realtimeSinceStartupAsDouble() + 0.5;
  } else {
    Open(message);
  }
}

void KeyboardUI::Update() {
  if (reopenAt_ >= 0 && engine().time().realtimeSinceStartupAsDouble() >= reopenAt_) ReOpen();
  if (!_keyboard) return;
  if (auto* input = engine().Get<engine::InputState>()) _keyboard->Feed(*input);
}

void KeyboardUI::LateUpdate() {
  if (!_keyboard) return;
  const auto status = _keyboard->status;
  if (status != TouchScreenKeyboard::Status::Visible && status != TouchScreenKeyboard::Status::Done) {
    Close();
    return;
  }
  const std::string& text = _keyboard->text;
  const bool done = status == TouchScreenKeyboard::Status::Done;
  // Text equal to _lastOutput is a message still on show, not an entry, even if it contains a line
  // break.
  if ((!_lastOutput || text != *_lastOutput) && (done || text.find('\n') != std::string::npos)) {
    std::string taken = Trim(text);
    // The field is emptied before the callback because the callback may call Output, whose message
    // would otherwise be wiped. It may also close the keyboard, so it gets the copy and not the
    // keyboard's own string.
    _keyboard->text.clear();
    if (!taken.empty() && OnInputDone) OnInputDone(taken);
  }
}

}  // namespace Tessel
