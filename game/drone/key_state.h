#pragma once
// The keys the flight sandbox reacts to, read through a small source that the application binds to
// the real keyboard. Components find it as the engine service `KeyStateSource`; with none provided
// no key is ever down. `HeldKeys` is the headless source that tests and scripted runs drive.
#include <array>
#include <cstddef>

namespace drone {

enum class DroneKey { UpArrow, DownArrow, LeftArrow, RightArrow, W, S, A, D, C, Space, R, Keypad8, Keypad2, Keypad6, Keypad4, Count };

class KeyStateSource {
 public:
  virtual ~KeyStateSource() = default;
  // True while the key is held.
  virtual bool GetKey(DroneKey key) const = 0;
  // True in the frame the key went down.
  virtual bool GetKeyDown(DroneKey key) const = 0;
};

class HeldKeys final : public KeyStateSource {
 public:
  bool GetKey(DroneKey key) const override { return held_[Index(key)]; }
  bool GetKeyDown(DroneKey key) const override { return down_[Index(key)]; }

  void Press(DroneKey key) {
    if (!held_[Index(key)]) down_[Index(key)] = true;
    held_[Index(key)] = true;
  }
  void Release(DroneKey key) { held_[Index(key)] = false; }
  void ReleaseAll() { held_.fill(false); }
  // Ends a frame: the went-down flags clear, held keys stay held.
  void NextFrame() { down_.fill(false); }

 private:
  static std::size_t Index(DroneKey k) { return static_cast<std::size_t>(k); }
  std::array<bool, static_cast<std::size_t>(DroneKey::Count)> held_{};
  std::array<bool, static_cast<std::size_t>(DroneKey::Count)> down_{};
};

}  // namespace drone
