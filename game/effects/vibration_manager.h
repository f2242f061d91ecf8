#pragma once
// Haptic feedback of the game: a heavy pulse per shot and a success pattern at a clear, both only
// while the player's vibration setting is on.
class Data;

class VibrationManager {
 public:
  explicit VibrationManager(const Data* data = nullptr) : data_(data) {}
  void Short();
  void ClearLevel();

 private:
  const Data* data_;
};
