#pragma once
// The sandbox's default view: a camera that rides behind and above a drone and looks at it, so the
// drone stays in the middle of the frame at a fixed distance whatever it does. "Behind" follows the
// drone's horizontal direction of travel, smoothed so that turns swing the view gently; while the
// drone hovers the view keeps the last direction. The camera never goes below `minHeight`.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"

namespace app {

class DroneChaseCamera : public engine::ComponentBase<DroneChaseCamera> {
 public:
  void OnEnable() override;
  void LateUpdate() override;

  // Puts the camera at its place for the current target and heading at once (no swing).
  void Snap();

  engine::Ref<engine::Transform> target;
  float distance = 3.5f;       // metres behind the drone, along the ground
  float height = 1.2f;         // metres above it
  float minHeight = 0.5f;      // lowest camera height above the ground plane
  float turnSeconds = 0.8f;    // time constant of the heading's swing
  float minSpeed = 0.3f;       // m/s of horizontal travel below which the heading is kept

  engine::Vector3 heading() const { return heading_; }

 private:
  engine::Vector3 heading_{0, 0, 1};
  engine::Vector3 lastTarget_{};
  bool haveLast_ = false;
};

}  // namespace app
