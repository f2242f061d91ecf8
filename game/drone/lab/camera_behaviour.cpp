/*
 * Turns held keys into an orbit angle and radius, then places the camera on that orbit facing its
 * target.
 */
#include "game/drone/lab/camera_behaviour.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"

namespace drone {

using engine::Vector3;

void cameraBehaviour::LateUpdate() {
  const float dt = engine().time().deltaTime();
  if (const KeyStateSource* keys = engine().Get<KeyStateSource>()) {
    // Scaled by frame time: at 5 radians a second, a frame of 0.02 s turns 0.1 radians.
    if (keys->GetKey(LE)) angle -= turningSpeed * dt;
    if (keys->GetKey(RI)) angle += turningSpeed * dt;
    if (keys->GetKey(UP)) radius -= zoomSpeed * dt;
    if (keys->GetKey(DW)) radius += zoomSpeed * dt;
  }
  engine::GameObject* watched = followThis.get();
  // The keys have already changed angle and radius, even with nothing to watch.
  if (!watched) return;
  const Vector3 centre = watched->transform()->position();
  const Vector3 at = centre + Vector3{std::cos(angle) * radius, radius * 0.5f, std::sin(angle) * radius};
  transform()->set_position(at);
  const Vector3 look = centre - at;
  // At zero radius there is no direction to look in, so the last rotation stays.
  if (look.sqrMagnitude() > 1e-12f) transform()->set_rotation(engine::Quaternion::LookRotation(look));
}

}  // namespace drone
