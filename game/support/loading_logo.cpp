/*
 * Eases a gauge width towards the share of steps done and copies it to the bar, if there is one.
 */
#include "game/support/loading_logo.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"

namespace Tessel {

void LoadingLogo::Init(int steps) {
  stepCount = steps <= 0 ? 1 : steps;
  step = 0;
  gaugeWidth_ = 0;
  if (engine::RectTransform* bar = gaugeTransform.get())
    bar->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, 0);
}

void LoadingLogo::Advance(float deltaTime) {
  // step may run past stepCount and stepCount can be set from outside, hence the clamp and the
  // lower limit of 1.
  const float target =
      std::clamp(static_cast<float>(step) / static_cast<float>(std::max(1, stepCount)), 0.0f, 1.0f) * gaugeLength;
  // At speed 1, a gap of 300 and a frame of 0.1 s add 30.
  gaugeWidth_ += deltaTime * (target - gaugeWidth_) * speed;
  if (engine::RectTransform* bar = gaugeTransform.get())
    bar->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, gaugeWidth_);
}

void LoadingLogo::Update() { Advance(engine().time().deltaTime()); }

}  // namespace Tessel
