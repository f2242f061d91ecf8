#pragma once
// The loading gauge: a bar that grows smoothly towards the share of loading steps done.
// The bar on screen (`gaugeTransform`, a screen rectangle whose width is set) follows the gauge's
// width every frame; without a bar the width is only kept.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class RectTransform;
}

namespace Tessel {

class LoadingLogo : public engine::ComponentBase<LoadingLogo> {
 public:
  engine::Ref<engine::RectTransform> gaugeTransform;  // the bar
  float gaugeLength = 600;  // width of the full gauge
  float speed = 1;          // share of the remaining distance closed per second
  int stepCount = 1;
  int step = 0;

  // Starts over with `steps` steps (a count of zero or less counts as 1) and an empty gauge.
  void Init(int steps);
  // One step done.
  void Next() { ++step; }
  // Moves the gauge towards its target over `deltaTime` seconds (Update does this each frame).
  void Advance(float deltaTime);

  float gaugeWidth() const { return gaugeWidth_; }

  void Update() override;

 private:
  float gaugeWidth_ = 0;
};

}  // namespace Tessel
