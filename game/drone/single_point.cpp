/*
 * Moves a target point by keys or back towards home, and aims it at a spot on a circle around it.
 * The position lives in both the transform and `referencePoint`, which route queries return, so a
 * move must update both, as moveSinglePoint and setReferencePoint do.
 */
#include "game/drone/single_point.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/drone/key_state.h"

namespace drone {

using engine::Vector3;

void singlePoint::Start() { setReferencePoint(transform()->position()); }

void singlePoint::Update() {
  if (!acceptCommands) return;
  const KeyStateSource* keys = engine().Get<KeyStateSource>();
  Vector3 v{};
  if (keys) {
    engine::Transform* t = transform();
    // Later keys overwrite earlier ones, so directions never add up: Up with W moves straight up.
    if (keys->GetKey(DroneKey::UpArrow)) v = t->forward();
    if (keys->GetKey(DroneKey::DownArrow)) v = -t->forward();
    if (keys->GetKey(DroneKey::RightArrow)) v = t->right();
    if (keys->GetKey(DroneKey::LeftArrow)) v = -t->right();
    if (keys->GetKey(DroneKey::W)) v = Vector3::up();
    if (keys->GetKey(DroneKey::S)) v = Vector3::down();
    // Turning leaves `v` at zero, so the point can drift home while it turns.
    if (keys->GetKey(DroneKey::A)) rotate(1);
    if (keys->GetKey(DroneKey::D)) rotate(-1);
  }
  if (v != Vector3::zero()) {
    moveSinglePoint(v);
  } else if (moveBackToHomeDuringIdle && home) {
    // A quarter of the steering speed: 5 gives 1.25 units per second.
    float step = pointMovingStep * 0.25f * engine().time().deltaTime();
    setReferencePoint(Vector3::MoveTowards(transform()->position(), home->position(), step));
  }
}

void singlePoint::rotate(float verse) {
  float sign = verse > 0 ? 1.0f : (verse < 0 ? -1.0f : 0.0f);
  angle += rotationVelocity * sign * engine().time().deltaTime();
}

void singlePoint::moveSinglePoint(Vector3 v) {
  transform()->set_position(transform()->position() + v * (pointMovingStep * engine().time().deltaTime()));
  referencePoint = transform()->position();
}

void singlePoint::setReferencePoint(Vector3 pt) {
  referencePoint = pt;
  transform()->set_position(pt);
}

void singlePoint::setHome(engine::Transform* t) { home = t; }

Vector3 singlePoint::getLookingAtPoint() {
  Vector3 c = transform()->position();
  // `angle` is in radians: 0 looks along +x, a quarter turn along +z. Keeping c.y holds the view
  // level.
  Vector3 p{c.x + std::cos(angle) * distance, c.y, c.z + std::sin(angle) * distance};
  // Turn first: the view marker may sit below the point and would swing with it.
  transform()->LookAt(p);
  if (viewPoint) viewPoint->transform()->set_position(p);
  return p;
}

}  // namespace drone
