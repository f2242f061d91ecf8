#pragma once
// Haptic feedback of the game: a heavy pulse per shot and a success pattern at a clear, both only
// while the player's vibration setting is on, on the haptics of the engine it is given.
class Data;

namespace engine {
class Engine;
}

class VibrationManager {
 public:
  explicit VibrationManager(const Data* data = nullptr, engine::Engine* engine = nullptr)
      : data_(data), engine_(engine) {}
  void Short();
  void ClearLevel();

 private:
  const Data* data_;
  engine::Engine* engine_;
};
