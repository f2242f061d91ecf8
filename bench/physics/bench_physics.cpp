// The cost of one fixed step through our physics layer against the same world built directly on
// Bullet: five humanoid ragdolls (13 bodies, 12 driven joints each) standing on 60 stacked boxes,
// stepped 1000 times at 0.02 s. Rounds alternate between the two; the medians are compared.
//
// Prints, last: "layer_step: X us", "direct_step: Y us", "ratio: Z".
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/colliders.h"
#include "engine/physics/driven_joint.h"
#include "engine/physics/humanoid_ragdoll.h"
#include "engine/physics/physics_stepper.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

using namespace engine;

constexpr int kSteps = 1000;
constexpr int kRounds = 7;
constexpr float kStep = 0.02f;
constexpr int kRagdollCount = 5;
constexpr float kSpacing = 4;
constexpr float kBoxMass = 20;

// Box k of tower t: 2 x 2 x 3 one-metre cubes.
Vector3 BoxPosition(int tower, int k) {
  int layer = k / 4, cell = k % 4;
  return {kSpacing * static_cast<float>(tower) + (cell % 2 == 0 ? -0.5f : 0.5f), 0.5f + static_cast<float>(layer),
          cell < 2 ? -0.5f : 0.5f};
}
Vector3 RagdollPosition(int tower) { return {kSpacing * static_cast<float>(tower), 3, 0}; }

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// ---- through our layer ----------------------------------------------------------------------

struct LayerScene {
  Engine engine{Options()};
  std::shared_ptr<PhysicsWorld> world = std::make_shared<PhysicsWorld>();
  std::vector<Ragdoll> ragdolls;

  static EngineOptions Options() {
    EngineOptions options;
    options.seeded = true;
    options.fixedDeltaTime = kStep;
    return options;
  }
  LayerScene();
  double Run(int steps) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) StepPhysics(engine);
    return Seconds(start, std::chrono::steady_clock::now());
  }
  float Probe() const { return ragdolls[0].bodies[2]->worldCenterOfMass().y; }
};

LayerScene::LayerScene() {
  engine.Provide(world);
  Scene& scene = engine.scene();
  GameObject* floor = scene.CreateGameObject("Floor");
  floor->transform()->set_position({8, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->set_size({60, 1, 20});
  for (int t = 0; t < kRagdollCount; ++t)
    for (int k = 0; k < 12; ++k) {
      GameObject* box = scene.CreateGameObject("Box");
      box->transform()->set_position(BoxPosition(t, k));
      box->AddComponent<Rigidbody>()->set_mass(kBoxMass);
      box->AddComponent<BoxCollider>();
    }
  for (int t = 0; t < kRagdollCount; ++t) ragdolls.push_back(BuildHumanoidRagdoll(scene, RagdollPosition(t)));
  world->SyncPending();
}

// ---- directly on Bullet ---------------------------------------------------------------------

struct DirectWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<DrivenJointConstraint>> joints;

  ~DirectWorld() {
    for (auto& j : joints) world.removeConstraint(j.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& s : statics) world.removeCollisionObject(s.get());
  }

  // Same damping as the layer's default angular drag of 0.05 at this step.
  static btScalar AngularDamping() {
    return static_cast<btScalar>(1.0 - std::pow(1.0 / (1.0 + 0.05 * kStep), 1.0 / kStep));
  }

  btRigidBody* AddBody(std::unique_ptr<btCollisionShape> shape, float mass, btVector3 centre) {
    btVector3 inertia;
    shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
    auto body = std::make_unique<btRigidBody>(info);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
    body->setFriction(0.6f);
    body->setDamping(0, AngularDamping());
    world.addRigidBody(body.get(), 1, -1);
    shapes.push_back(std::move(shape));
    bodies.push_back(std::move(body));
    return bodies.back().get();
  }

  static std::unique_ptr<btCollisionShape> Box(btVector3 size) {
    btVector3 half = size * btScalar(0.5);
    auto box = std::make_unique<btBoxShape>(half);
    box->setMargin(std::min(btScalar(0.04), btScalar(0.1) * std::min(half.x(), std::min(half.y(), half.z()))));
    return box;
  }
};

btVector3 Bt(Vector3 v) { return btVector3(v.x, v.y, v.z); }

struct DirectScene {
  DirectWorld d;
  btRigidBody* head = nullptr;
  DirectScene();
  double Run(int steps) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) d.world.stepSimulation(kStep, 0, kStep);
    return Seconds(start, std::chrono::steady_clock::now());
  }
  float Probe() const { return static_cast<float>(head->getCenterOfMassPosition().y()); }
};

DirectScene::DirectScene() {
  d.world.setGravity(btVector3(0, btScalar(-9.81f), 0));
  d.world.setForceUpdateAllAabbs(false);
  {
    auto shape = DirectWorld::Box(btVector3(60, 1, 20));
    auto floor = std::make_unique<btCollisionObject>();
    floor->setCollisionShape(shape.get());
    floor->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(8, -0.5f, 0)));
    floor->setFriction(0.6f);
    d.world.addCollisionObject(floor.get(), 1, -1);
    d.world.updateSingleAabb(floor.get());
    d.shapes.push_back(std::move(shape));
    d.statics.push_back(std::move(floor));
  }
  for (int t = 0; t < kRagdollCount; ++t)
    for (int k = 0; k < 12; ++k) d.AddBody(DirectWorld::Box(btVector3(1, 1, 1)), kBoxMass, Bt(BoxPosition(t, k)));

  const auto& layout = HumanoidRagdollLayout();
  for (int t = 0; t < kRagdollCount; ++t) {
    std::array<btRigidBody*, kRagdollBones> bones{};
    const Vector3 root = RagdollPosition(t);
    for (int i = 0; i < kRagdollBones; ++i) {
      const RagdollBone& bone = layout[static_cast<size_t>(i)];
      std::unique_ptr<btCollisionShape> shape;
      if (bone.shape == RagdollShape::Box) {
        shape = DirectWorld::Box(Bt(bone.size));
      } else if (bone.shape == RagdollShape::Sphere) {
        shape = std::make_unique<btSphereShape>(bone.size.x);
      } else {
        float cylinder = std::max(0.0f, bone.size.y - 2 * bone.size.x);
        if (bone.capsuleDirection == 0)
          shape = std::make_unique<btCapsuleShapeX>(bone.size.x, cylinder);
        else
          shape = std::make_unique<btCapsuleShape>(bone.size.x, cylinder);
      }
      bones[static_cast<size_t>(i)] = d.AddBody(std::move(shape), bone.mass, Bt(root + bone.pivot + bone.center));
      if (i == 2 && t == 0) head = bones[2];
      if (bone.parent < 0) continue;
      const RagdollBone& up = layout[static_cast<size_t>(bone.parent)];
      btTransform inA(btQuaternion::getIdentity(), Bt(-bone.center));
      btTransform inB(btQuaternion::getIdentity(), Bt(bone.pivot - up.pivot - up.center));
      auto joint = std::make_unique<DrivenJointConstraint>(*bones[static_cast<size_t>(i)],
                                                           *bones[static_cast<size_t>(bone.parent)], inA, inB);
      for (int axis = 0; axis < 3; ++axis) joint->setLimit(axis, 0, 0);
      joint->setLimit(3, bone.lowTwist * kDeg2Rad, bone.highTwist * kDeg2Rad);
      joint->setLimit(4, -bone.swingY * kDeg2Rad, bone.swingY * kDeg2Rad);
      joint->setLimit(5, -bone.swingZ * kDeg2Rad, bone.swingZ * kDeg2Rad);
      for (int axis = 0; axis < 6; ++axis) joint->setParam(BT_CONSTRAINT_STOP_ERP, btScalar(0.8), axis);
      RagdollOptions defaults;
      joint->SetDrive(defaults.spring * bone.strength, defaults.damper * bone.strength, defaults.maximumForce);
      d.world.addConstraint(joint.get(), true);
      d.joints.push_back(std::move(joint));
    }
  }

}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  // Each round builds both worlds and steps them in alternating slices of 50 steps, so that the
  // machine's ups and downs fall on both alike.
  constexpr int kSlice = 50;
  std::vector<double> layer, direct;
  float layerHead = 0, directHead = 0;
  for (int round = 0; round < kRounds; ++round) {
    LayerScene a;
    DirectScene b;
    double ta = 0, tb = 0;
    for (int done = 0; done < kSteps; done += kSlice) {
      if ((done / kSlice) % 2 == 0) {
        ta += a.Run(kSlice);
        tb += b.Run(kSlice);
      } else {
        tb += b.Run(kSlice);
        ta += a.Run(kSlice);
      }
    }
    layer.push_back(ta / kSteps);
    direct.push_back(tb / kSteps);
    layerHead = a.Probe();
    directHead = b.Probe();
    std::printf("round %d: layer %.1f us, direct %.1f us\n", round + 1, layer.back() * 1e6, direct.back() * 1e6);
  }
  std::printf("first ragdoll's head after %d steps: layer y %.3f, direct y %.3f\n", kSteps, layerHead, directHead);
  const double l = Median(layer), d = Median(direct);
  std::printf("layer_step: %.1f us\n", l * 1e6);
  std::printf("direct_step: %.1f us\n", d * 1e6);
  std::printf("ratio: %.3f\n", l / d);
  return 0;
}
