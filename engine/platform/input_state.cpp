/*
 * Turns queued input events into one steady state per frame. The Inject calls only append to
 * queue_; nothing a getter reads changes until BeginFrame wipes last frame's one-frame values and
 * replays the queue through Apply. Apply answers false when an event has to wait, and BeginFrame
 * then carries it, with the later events of its channel, into the next frame's queue. touches_,
 * keys_ and the mouse arrays hold the result that the getters read between two BeginFrame calls.
 */
#include "engine/platform/input_state.h"

#include <algorithm>
#include <memory>

#include "engine/core/engine.h"

namespace engine {

// These are starting capacities that spare the first frames some allocations, not limits; the
// vectors still grow past them.
InputState::InputState() {
  touches_.reserve(10);
  queue_.reserve(64);
  pending_.reserve(64);
  keys_.reserve(32);
  touchedThisFrame_.reserve(10);
  text_.reserve(32);
  blocked_.reserve(8);
}

// A second call returns the service already there, so the BeginFrame hook is added once for a
// service created here. The hook holds a plain pointer and does not keep the service alive.
InputState& InputState::Install(Engine& engine) {
  if (InputState* s = engine.Get<InputState>()) return *s;
  auto s = std::make_shared<InputState>();
  InputState* raw = s.get();
  engine.Provide<InputState>(std::move(s));
  engine.AddHook(FramePhase::Events, [raw] { raw->BeginFrame(); });
  return *raw;
}

// The range test comes before the index, so button -1 or 3 reads as not pressed instead of
// reaching outside the array.
bool InputState::GetMouseButton(int b) const { return b >= 0 && b < 3 && mouseHeld_[static_cast<size_t>(b)]; }
bool InputState::GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && mouseDown_[static_cast<size_t>(b)]; }
bool InputState::GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && mouseUp_[static_cast<size_t>(b)]; }

const InputState::KeyState* InputState::FindKey(std::string_view name) const {
  for (const auto& k : keys_)
    if (k.name == name) return &k;
  return nullptr;
}
InputState::KeyState* InputState::FindKey(std::string_view name) {
  for (auto& k : keys_)
    if (k.name == name) return &k;
  return nullptr;
}

// A key gets its entry at its first event, so a name never seen yields null and reads as not held.
// Names are compared exactly, including case.
bool InputState::GetKey(std::string_view name) const {
  const KeyState* k = FindKey(name);
  return k && k->held;
}
bool InputState::GetKeyDown(std::string_view name) const {
  const KeyState* k = FindKey(name);
  return k && k->down;
}
bool InputState::GetKeyUp(std::string_view name) const {
  const KeyState* k = FindKey(name);
  return k && k->up;
}
// Mouse buttons count as keys here; finger touches do not.
bool InputState::anyKey() const {
  return std::any_of(keys_.begin(), keys_.end(), [](const KeyState& k) { return k.held; }) || mouseHeld_[0] ||
         mouseHeld_[1] || mouseHeld_[2];
}
bool InputState::anyKeyDown() const {
  return std::any_of(keys_.begin(), keys_.end(), [](const KeyState& k) { return k.down; }) || mouseDown_[0] ||
         mouseDown_[1] || mouseDown_[2];
}

Touch* InputState::FindTouch(int id) {
  for (auto& t : touches_)
    if (t.fingerId == id) return &t;
  return nullptr;
}

void InputState::InjectTouch(int id, Vector2 position, TouchPhase phase) {
  queue_.push_back({EventKind::Touch, id, false, phase, position, {}});
}
void InputState::InjectMouseMove(Vector2 position) {
  queue_.push_back({EventKind::MouseMove, 0, false, TouchPhase::Moved, position, {}});
}
void InputState::InjectMouseButton(int button, bool down, Vector2 position) {
  queue_.push_back({EventKind::MouseButton, button, down, TouchPhase::Began, position, {}});
}
// The delta travels in the event's position field, which Apply adds to scroll_.
void InputState::InjectScroll(Vector2 delta) {
  queue_.push_back({EventKind::Scroll, 0, false, TouchPhase::Moved, delta, {}});
}
void InputState::InjectKey(std::string_view name, bool down) {
  queue_.push_back({EventKind::Key, 0, down, TouchPhase::Began, {}, std::string(name)});
}
void InputState::InjectText(std::string_view utf8) {
  queue_.push_back({EventKind::Text, 0, false, TouchPhase::Began, {}, std::string(utf8)});
}

// Only queues the releases, so the getters still report everything as held until the next
// BeginFrame. Walking touches_ and keys_ while injecting is sound because the Inject calls change
// queue_ alone.
void InputState::ReleaseAll() {
  for (const auto& t : touches_)
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
      InjectTouch(t.fingerId, t.position, TouchPhase::Canceled);
  for (int b = 0; b < 3; ++b)
    if (mouseHeld_[static_cast<size_t>(b)]) InjectMouseButton(b, false, mousePosition_);
  for (const auto& k : keys_)
    if (k.held) InjectKey(k.name, false);
}

void InputState::InjectFocus(bool focused) {
  if (!focused) ReleaseAll();
  queue_.push_back({EventKind::Focus, 0, focused, TouchPhase::Began, {}, {}});
}

// Names the group of events whose order must be kept. Touch 0 joins the mouse's group because the
// left button can drive that touch, and key events are told apart by name.
InputState::Channel InputState::ChannelOf(const Event& e) {
  switch (e.kind) {
    case EventKind::Touch:
      return {e.id == 0 ? 'm' : 't', e.id, {}};  // touch 0 is shared with the mouse
    case EventKind::MouseMove:
    case EventKind::MouseButton:
      return {'m', e.id, {}};
    case EventKind::Key:
      return {'k', 0, e.name};
    case EventKind::Scroll:
    case EventKind::Text:
    case EventKind::Focus:
      break;
  }
  return {'x', 0, {}};
}

// True means the event is used up, even if it was ignored; false means that it must be offered
// again next frame.
bool InputState::Apply(const Event& e) {
  auto touchedNow = [&](int id) {
    return std::find(touchedThisFrame_.begin(), touchedThisFrame_.end(), id) != touchedThisFrame_.end();
  };
  switch (e.kind) {
    case EventKind::Touch: {
      // With multi-touch off, another finger's press is swallowed while any touch is listed. Its
      // later moves and its end then find no touch and are dropped too.
      if (!multiTouchEnabled_ && e.id != 0 && e.phase == TouchPhase::Began && !touches_.empty()) return true;
      Touch* t = FindTouch(e.id);
      if (e.phase == TouchPhase::Began) {
        // One begin or end per finger and frame. Began, Ended, Began queued together are seen as a
        // begin in frame 1, an end in frame 2 and a new begin in frame 3.
        if (touchedNow(e.id)) return false;
        if (t) {  // a new press of a finger still down: end the old one first
          t->phase = TouchPhase::Ended;
          touchedThisFrame_.push_back(e.id);
          return false;
        }
        touches_.push_back({e.id, e.position, {}, TouchPhase::Began, 1});
        touchedThisFrame_.push_back(e.id);
      } else if (e.phase == TouchPhase::Moved || e.phase == TouchPhase::Stationary) {
        if (!t) return true;  // a move of an unknown finger
        // Adds up over several moves: from x = 10, moves to 13 and 20 give 3 + 7 = 10 for the
        // frame.
        t->deltaPosition += e.position - t->position;
        t->position = e.position;
        // A touch that begins and moves in the same frame must still read as Began, or the press
        // would go unnoticed.
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      } else {  // Ended, Canceled
        if (!t) return true;
        if (touchedNow(e.id)) return false;
        t->deltaPosition += e.position - t->position;
        t->position = e.position;
        t->phase = e.phase;
        touchedThisFrame_.push_back(e.id);
      }
      return true;
    }
    case EventKind::MouseMove: {
      mousePosition_ = e.position;
      if (mouseIsTouch_)
        if (Touch* t = FindTouch(MouseTouchId())) {
          t->deltaPosition += e.position - t->position;
          t->position = e.position;
          if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        }
      return true;
    }
    case EventKind::MouseButton: {
      if (e.id < 0 || e.id > 2) return true;
      const auto b = static_cast<size_t>(e.id);
      if (mouseDown_[b] || mouseUp_[b]) return false;  // second change of this button: next frame
      // The left button may begin or end touch 0, so it waits if that touch has already done
      // either this frame.
      if (e.id == 0 && touchedNow(MouseTouchId())) return false;
      mousePosition_ = e.position;
      if (e.down == mouseHeld_[b]) return true;
      mouseHeld_[b] = e.down;
      (e.down ? mouseDown_ : mouseUp_)[b] = true;
      if (e.id == 0) {
        Touch* t = FindTouch(MouseTouchId());
        // If a finger already owns touch 0, the mouse leaves it alone: mouseIsTouch_ stays false,
        // and releasing the button does not end the finger's touch.
        if (e.down && !t) {
          touches_.push_back({MouseTouchId(), e.position, {}, TouchPhase::Began, 1});
          mouseIsTouch_ = true;
          touchedThisFrame_.push_back(MouseTouchId());
        } else if (!e.down && t && mouseIsTouch_) {
          t->deltaPosition += e.position - t->position;
          t->position = e.position;
          t->phase = TouchPhase::Ended;
          mouseIsTouch_ = false;
          touchedThisFrame_.push_back(MouseTouchId());
        }
      }
      return true;
    }
    case EventKind::Scroll:
      scroll_ += e.position;
      return true;
    case EventKind::Key: {
      KeyState* k = FindKey(e.name);
      if (!k) {
        keys_.push_back({e.name, false, false, false});
        // Taken after push_back, which may move the whole vector and would leave an earlier
        // pointer dangling.
        k = &keys_.back();
      }
      // A key changes once per frame, so a quick tap shows down in one frame and up in the next.
      if (k->down || k->up) return false;
      if (k->held == e.down) return true;  // key repeat
      k->held = e.down;
      (e.down ? k->down : k->up) = true;
      return true;
    }
    case EventKind::Text:
      text_ += e.name;
      return true;
    case EventKind::Focus:
      (e.down ? focusGained_ : focusLost_) = true;
      return true;
  }
  return true;
}

void InputState::BeginFrame() {
  // Touches that ended last frame go away; the rest are stationary until they move.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  // Must be emptied before the replay, since Apply makes events wait on the ids found here.
  touchedThisFrame_.clear();
  mouseDown_ = {};
  mouseUp_ = {};
  scroll_ = {};
  text_.clear();
  focusLost_ = focusGained_ = false;
  for (auto& k : keys_) k.down = k.up = false;

  // Apply in order. An event that must wait holds back the later events of its own touch, button
  // or key (the mouse's moves wait with its buttons), so their order is kept; others go ahead.
  pending_.clear();
  blocked_.clear();
  for (auto& e : queue_) {
    const Channel ch = ChannelOf(e);
    // The id is ignored for the mouse group, so a waiting button also holds back moves and the
    // other buttons.
    const bool held = std::any_of(blocked_.begin(), blocked_.end(), [&](const Channel& b) {
      return b.kind == ch.kind && (ch.kind == 'm' || b.id == ch.id) && b.name == ch.name;
    });
    if (held || !Apply(e)) {
      // Only the first event that waits adds its channel; those behind it are held by that entry
      // without reaching Apply.
      if (!held) blocked_.push_back(ch);
      pending_.push_back(std::move(e));
    }
  }
  // The waiting events become the front of the next queue, ahead of anything injected later. The
  // old queue's storage is kept and cleared by the next call.
  std::swap(queue_, pending_);
}

}  // namespace engine
