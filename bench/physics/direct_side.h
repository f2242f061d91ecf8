#pragma once
// The benchmark scene on Bullet directly: the same bodies, shapes, masses, joints and solver
// settings as the layer builds, made with Bullet's own classes and stepped with stepSimulation,
// with the plan's inputs applied through Bullet's calls. Nothing of our layer is used but the
// drive constraint of its joints (the joints' own Bullet class) and the shared math.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <deque>
#include <memory>
#include <vector>

#include "bench/physics/side.h"
#include "engine/physics/driven_joint.h"
#include "engine/physics/humanoid_ragdoll.h"

namespace physbench {

class DirectSide final : public Side {
 public:
  // `starts`: where the blocks and then the ragdoll bones begin (LayerSide::StartPoses).
  DirectSide(SceneKind kind, const std::vector<StartPose>& starts);
  ~DirectSide() override;
  void Inputs(int step) override;
  void Advance() override;
  void CentresOfMass(std::vector<float>& out) const override;
  int AwakeBodies() const override;

 private:
  struct Body {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btRigidBody> body;
    btVector3 centerOfMass{0, 0, 0};  // in the object's frame
  };
  // A dynamic body set up as the layer sets up one with a single collider whose centre is `centre`.
  Body MakeBody(std::unique_ptr<btCollisionShape> shape, float mass, const StartPose& start, Vector3 centre,
                bool continuous, int layer);
  void Teleport(Body& b, const StartPose& pose);

  SceneKind kind_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  std::unique_ptr<btCollisionShape> floorShape_;
  std::unique_ptr<btCollisionObject> floor_;
  std::vector<Body> blocks_;
  std::vector<std::array<Body, engine::kRagdollBones>> ragdolls_;
  std::vector<std::array<std::unique_ptr<engine::DrivenJointConstraint>, engine::kRagdollBones>> joints_;
  std::vector<std::array<Quaternion, engine::kRagdollBones>> targets_;
  struct InFlight {
    Body body;
    int retireStep;
  };
  std::deque<InFlight> inFlight_;
};

}  // namespace physbench
