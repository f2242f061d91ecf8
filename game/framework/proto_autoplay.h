#pragma once
// A player for the prototype scene that taps the screen by itself through the input state, the way
// a finger would: when the swinging bar is near the bottom, when the block is over the frame, and
// steadily on the gauge. For demonstrations, screenshots and soak runs.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Corvalen::Draftwell {
class Manager;
}

namespace proto {

class ProtoLevel;

class ProtoAutoplay final : public engine::ComponentBase<ProtoAutoplay> {
 public:
  engine::Ref<Corvalen::Draftwell::Manager> manager;
  float gaugeTapInterval = 0.15f;  // seconds between taps on the gauge
  // A share of levels played badly on purpose (one in `missEvery`), so that failures show too; 0 = never.
  int missEvery = 0;

  void Update() override;

 private:
  void Press();
  bool held_ = false;
  float sinceTap_ = 0;
  int levelsSeen_ = 0;
  engine::Ref<ProtoLevel> level_;  // the level being played, absent once it is gone
};

}  // namespace proto
