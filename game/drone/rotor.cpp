/*
 * Turns one `power` value into thrust in the fixed step and visible spin in the frame step;
 * without a body from Start, only the spin remains.
 */
#include "game/drone/rotor.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/rigidbody.h"

namespace drone {

engine::Rigidbody* rotor::findBody(engine::Transform* from) {
  engine::Transform* t = from;
  while (t->parent() && !t->gameObject()->CompareTag("Player")) t = t->parent();
  return t->gameObject()->GetComponent<engine::Rigidbody>();
}

void rotor::Start() {
  rBody = findBody(transform());
}

void rotor::FixedUpdate() {
  engine::Rigidbody* body = rBody.get();
  if (!body) return;
  engine::Transform* t = transform();
  // Applied at the rotor and not at the centre of mass, so the thrust can also turn the body.
  body->AddForceAtPosition(t->forward() * power, t->position(), engine::ForceMode::Force);
}

void rotor::Update() {
  if (!animationActivated) return;
  // In degrees: power 2 over 0.02 s gives 28.
  float turn = power * 700.0f * engine().time().deltaTime();
  engine::Transform* t = transform();
  t->set_localRotation(t->localRotation() *
                       engine::Quaternion::AngleAxis(counterclockwise ? -turn : turn, engine::Vector3::forward()));
}

}  // namespace drone
