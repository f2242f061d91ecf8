#pragma once
// One rotor of a drone: each fixed step it pushes the drone's rigid body along its own forward axis
// with its current thrust, at its own position; each frame it may visibly spin about that axis.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Rigidbody;
}

namespace drone {

class rotor : public engine::ComponentBase<rotor> {
 public:
  void Start() override;
  void FixedUpdate() override;
  void Update() override;

  void setPower(float intensity) { power = intensity; }
  float getPower() const { return power; }
  // The rigid body on the first ancestor tagged "Player" (or on the top of the hierarchy).
  static engine::Rigidbody* findBody(engine::Transform* from);

  engine::Ref<engine::Rigidbody> rBody;
  float power = 0;
  bool counterclockwise = false;
  bool animationActivated = true;
};

}  // namespace drone
