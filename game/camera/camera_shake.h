#pragma once
// On the rendering camera: shakes the drawn view by the engine's shake requests. The displacement
// grows with the square of the strength (a light hit barely moves the view, an explosion throws
// it), follows a smooth wobble of a few incommensurate frequencies (no random draws) and touches
// only the drawn view: the camera's transform, the rig that moves it and every tap ray stay as
// they are.
#include "engine/core/component.h"

class CameraShake : public engine::ComponentBase<CameraShake> {
 public:
  float maxOffset = 0.45f;  // metres at full strength
  float maxRoll = 3.0f;     // degrees at full strength

  void LateUpdate() override;
  void OnDisable() override;

 private:
  float _clock = 0;  // unscaled seconds, the wobble's phase
};
