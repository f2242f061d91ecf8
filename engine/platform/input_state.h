#pragma once
// The frame's raw input: touches, the mouse, keys and typed text.
//
// One service per engine (engine.Get<engine::InputState>(), installed by InputState::Install or
// by the AppHost). Events, from the window or injected by tests, are queued and applied at the
// start of the next frame (the Events phase), so a frame sees one consistent state whether it runs
// in a window or headless. A press and a release of the same touch or key that arrive within one
// frame are seen on two frames (down, then up), never lost.
//
// Touch positions are pixels of the drawing resolution with y measured from the BOTTOM of the
// screen. The mouse is the primary touch (id 0) while its left button is held; real fingers take
// the lowest free ids, the first finger 0.
//
// Keys are named in lower case: letters "a".."z", digits "0".."9", "space", "return", "escape",
// "backspace", "tab", "up", "down", "left", "right", "left shift", "right shift", "left ctrl",
// "keypad 0".."keypad 9", "f1".."f12", and the other names the window system gives, lowered.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector3.h"

namespace engine {

class Engine;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position{};
  Vector2 deltaPosition{};  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
  int tapCount = 1;
};

class InputState {
 public:
  InputState();

  // Creates the engine's input service if absent and hooks it into the Events phase.
  static InputState& Install(Engine& engine);

  // ---- the frame's state ----
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }
  const std::vector<Touch>& touches() const { return touches_; }
  bool multiTouchEnabled() const { return multiTouchEnabled_; }
  void set_multiTouchEnabled(bool on) { multiTouchEnabled_ = on; }

  Vector2 mousePosition() const { return mousePosition_; }
  Vector2 mouseScrollDelta() const { return scroll_; }
  // Buttons: 0 left, 1 right, 2 middle.
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;

  bool GetKey(std::string_view name) const;
  bool GetKeyDown(std::string_view name) const;
  bool GetKeyUp(std::string_view name) const;
  bool anyKey() const;
  bool anyKeyDown() const;
  // Text typed this frame (UTF-8).
  const std::string& inputString() const { return text_; }
  // The window lost (or regained) the keyboard focus this frame.
  bool focusLost() const { return focusLost_; }
  bool focusGained() const { return focusGained_; }

  // ---- feeding (the window, or tests; identical headless) ----
  // A touch event for finger `id`: Began, Moved (or Stationary) and Ended/Canceled.
  void InjectTouch(int id, Vector2 position, TouchPhase phase);
  void InjectMouseMove(Vector2 position);
  void InjectMouseButton(int button, bool down, Vector2 position);
  void InjectScroll(Vector2 delta);
  void InjectKey(std::string_view name, bool down);
  void InjectText(std::string_view utf8);
  // Ends every touch and releases every key and button (focus lost).
  void ReleaseAll();
  // The window's keyboard focus changed. Losing it also releases everything held (ReleaseAll).
  void InjectFocus(bool focused);

  // Applies the queued events; called once at the start of each frame.
  void BeginFrame();

 private:
  enum class EventKind : unsigned char { Touch, MouseMove, MouseButton, Scroll, Key, Text, Focus };
  struct Event {
    EventKind kind;
    int id;             // touch id, mouse button
    bool down;
    TouchPhase phase;
    Vector2 position;
    std::string name;   // key name or text
  };
  struct KeyState {
    std::string name;
    bool held = false;
    bool down = false;  // this frame
    bool up = false;    // this frame
  };
  struct Channel {
    char kind;  // 'm' mouse and touch 0, 't' other touches, 'k' keys, 'x' never held back
    int id;
    std::string name;
  };
  static Channel ChannelOf(const Event& e);
  KeyState* FindKey(std::string_view name);
  const KeyState* FindKey(std::string_view name) const;
  Touch* FindTouch(int id);
  bool Apply(const Event& e);  // false: must wait for the next frame
  int MouseTouchId() const { return 0; }

  std::vector<Touch> touches_;
  std::vector<Event> queue_;
  std::vector<Event> pending_;
  std::vector<Channel> blocked_;
  std::vector<KeyState> keys_;
  std::vector<int> touchedThisFrame_;  // ids that began or ended this frame
  std::array<bool, 3> mouseHeld_{};
  std::array<bool, 3> mouseDown_{};
  std::array<bool, 3> mouseUp_{};
  Vector2 mousePosition_{};
  Vector2 scroll_{};
  std::string text_;
  bool multiTouchEnabled_ = true;
  bool mouseIsTouch_ = false;  // the mouse currently drives touch 0
  bool focusLost_ = false;
  bool focusGained_ = false;
};

}  // namespace engine
