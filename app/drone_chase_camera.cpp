#include "app/drone_chase_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/transform.h"

namespace app {

void DroneChaseCamera::OnEnable() {
  haveLast_ = false;
  Snap();
}

void DroneChaseCamera::Snap() {
  engine::Transform* t = target.get();
  if (!t) return;
  const engine::Vector3 at = t->position();
  engine::Vector3 place = at - heading_ * distance + engine::Vector3{0, height, 0};
  place.y = std::max(place.y, minHeight);
  transform()->set_position(place);
  transform()->LookAt(at);
}

void DroneChaseCamera::LateUpdate() {
  engine::Transform* t = target.get();
  if (!t) return;
  const engine::Vector3 at = t->position();
  const float dt = engine().time().deltaTime();
  if (haveLast_ && dt > 0) {
    // The horizontal travel since the last frame gives the direction the view swings towards.
    engine::Vector3 travel = at - lastTarget_;
    travel.y = 0;
    const float speed = travel.magnitude() / dt;
    if (speed >= minSpeed) {
      const engine::Vector3 wanted = travel / travel.magnitude();
      const float blend = 1.0f - std::exp(-dt / std::max(turnSeconds, 1e-3f));
      const engine::Vector3 mixed = engine::Vector3::LerpUnclamped(heading_, wanted, blend);
      // Turning straight round passes through zero; keep the old heading for that frame.
      if (mixed.magnitude() > 1e-3f) heading_ = mixed.normalized();
    }
  }
  lastTarget_ = at;
  haveLast_ = true;
  Snap();
}

}  // namespace app
