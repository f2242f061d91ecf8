#pragma once
// Game analytics: level and advertisement events.
// (Start-up stand-in: construction and the loading routine; events come with the analytics work.)
#include "engine/core/routine.h"

class FirebaseManager {
 public:
  // Loads the analytics SDK; runs on the engine's routine runner.
  engine::Routine CoLoad();
  bool loaded() const { return loaded_; }

 private:
  bool loaded_ = false;
};
