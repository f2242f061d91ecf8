#pragma once
// The benchmark scene through our layer: engine objects with Rigidbody, colliders and
// ConfigurableJoints, stepped by StepPhysics.
#include <array>
#include <deque>
#include <memory>
#include <vector>

#include "bench/physics/side.h"
#include "engine/core/engine.h"
#include "engine/physics/humanoid_ragdoll.h"
#include "engine/physics/physics_world.h"

namespace engine {
class GameObject;
class Rigidbody;
}  // namespace engine

namespace physbench {

class LayerSide final : public Side {
 public:
  explicit LayerSide(SceneKind kind);
  void Inputs(int step) override;
  void Advance() override;
  void CentresOfMass(std::vector<float>& out) const override;
  int AwakeBodies() const override;

  // Start poses of the blocks and then the ragdoll bones, as the scene placed their objects.
  std::vector<StartPose> StartPoses() const;

 private:
  SceneKind kind_;
  engine::Engine engine_;
  std::shared_ptr<engine::PhysicsWorld> world_ = std::make_shared<engine::PhysicsWorld>();
  std::vector<engine::Rigidbody*> blocks_;
  std::vector<engine::Ragdoll> ragdolls_;
  std::array<engine::GameObject*, kBulletPool> bulletPool_{};
  struct InFlight {
    engine::GameObject* object;
    engine::Rigidbody* body;
    int retireStep;
  };
  std::deque<InFlight> inFlight_;
};

}  // namespace physbench
