#include "engine/core/time.h"

#include <algorithm>

namespace engine {

void Time::BeginFrame(float unscaledDelta) {
  unscaledDelta = std::max(unscaledDelta, 0.0f);
  frameInterval_ = unscaledDelta;
  paused_ = pauseAsked_;
  if (paused_) {
    unscaledDeltaTime_ = 0;
    deltaTime_ = 0;
    return;
  }
  unscaledDeltaTime_ = unscaledDelta;
  unscaledTime_ += unscaledDelta;
  deltaTime_ = std::min(unscaledDelta, maximumDeltaTime_) * timeScale_;
  time_ += deltaTime_;
  ++frameCount_;
}

bool Time::NextFixedStep() {
  // A small tolerance keeps float round-off from dropping a step that is exactly due.
  if (fixedTime_ + fixedDeltaTime_ > time_ + 1e-7) {
    inFixedStep_ = false;
    return false;
  }
  fixedTime_ += fixedDeltaTime_;
  inFixedStep_ = true;
  return true;
}

}  // namespace engine
