// Solving a step's islands on several threads gives the same world, bit for bit, as on one.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/physics/humanoid_ragdoll.h"
#include "physics_fixture.h"

namespace physics_test {
namespace {

struct Pose {
  Vector3 position;
  Quaternion rotation;
};

// A busy scene of many islands: driven ragdolls standing on towers, one of them shot and falling
// limp onto its tower, a tower toppled by a push, a kinematic slab sweeping through a stack, and a
// ball falling alone. Returns every dynamic body's pose after each of `steps` steps.
std::vector<Pose> RunScene(int threads, int steps) {
  Engine engine(SeededOptions());
  auto world = std::make_shared<PhysicsWorld>();
  engine.Provide(world);
  world->set_solverThreads(threads);
  EXPECT_EQ(world->solverThreads(), threads);
  Scene& scene = engine.scene();
  std::vector<Rigidbody*> bodies;
  auto box = [&](Vector3 at, Vector3 size, float mass) {
    GameObject* go = scene.CreateGameObject("Box");
    go->transform()->set_position(at);
    go->AddComponent<BoxCollider>()->set_size(size);
    if (mass > 0) bodies.push_back(go->AddComponent<Rigidbody>());
    if (mass > 0) bodies.back()->set_mass(mass);
    return go;
  };
  box({0, -0.5f, 0}, {60, 1, 60}, 0);  // the floor
  std::vector<Ragdoll> fighters;
  for (int t = 0; t < 4; ++t) {
    const float x = -9.0f + 6.0f * static_cast<float>(t);
    for (int level = 0; level < 3; ++level) box({x, 0.25f + 0.5f * static_cast<float>(level), 0}, {1.6f, 0.5f, 1.6f}, 2);
    fighters.push_back(BuildHumanoidRagdoll(scene, {x, 1.5f, 0}));
    for (Rigidbody* rb : fighters.back().bodies) bodies.push_back(rb);
  }
  for (int level = 0; level < 5; ++level) box({0, 0.25f + 0.5f * static_cast<float>(level), 8}, {1, 0.5f, 1}, 1);
  Rigidbody* pushed = bodies.back();  // the top of that stack
  GameObject* slab = box({-4, 0.6f, 8}, {1, 1.2f, 3}, 0);
  slab->AddComponent<Rigidbody>()->set_isKinematic(true);
  for (int level = 0; level < 4; ++level) box({-6, 0.25f + 0.5f * static_cast<float>(level), 8}, {1, 0.5f, 1}, 1);
  GameObject* ball = scene.CreateGameObject("Ball");
  ball->transform()->set_position({12, 6, 12});
  ball->AddComponent<SphereCollider>()->set_radius(0.3f);
  bodies.push_back(ball->AddComponent<Rigidbody>());

  std::vector<Pose> poses;
  poses.reserve(static_cast<size_t>(steps) * bodies.size());
  for (int s = 0; s < steps; ++s) {
    if (s == 40) {
      for (ConfigurableJoint* joint : fighters[1].joints)
        if (joint) joint->set_slerpDrive({0, 0.5f, 3.402823e+38f});
      fighters[1].bodies[1]->AddForce({0, 0, 60}, ForceMode::Impulse);
    }
    if (s == 60) pushed->AddForce({4, 0, 0}, ForceMode::Impulse);
    slab->transform()->set_position({-4 + 0.05f * static_cast<float>(s), 0.6f, 8});
    world->Simulate(0.02f);
    for (Rigidbody* rb : bodies) poses.push_back({rb->transform()->position(), rb->transform()->rotation()});
  }
  return poses;
}

TEST(SolverThreadsTest, ThreadsSolveTheIslandsExactlyAsOneThreadDoes) {
  constexpr int kSteps = 250;
  const std::vector<Pose> one = RunScene(1, kSteps);
  for (int threads : {2, 3, 8}) {
    const std::vector<Pose> many = RunScene(threads, kSteps);
    ASSERT_EQ(many.size(), one.size());
    const size_t perStep = one.size() / kSteps;
    for (size_t i = 0; i < one.size(); ++i)
      ASSERT_EQ(std::memcmp(&one[i], &many[i], sizeof(Pose)), 0)
          << threads << " threads: body " << i % perStep << " differs first at step " << i / perStep;
  }
  // The scene does move: the shot fighter falls and the pushed and swept stacks topple.
  const size_t perStep = one.size() / kSteps;
  float moved = 0;
  for (size_t b = 0; b < perStep; ++b)
    moved = std::max(moved, (one[one.size() - perStep + b].position - one[b].position).magnitude());
  EXPECT_GT(moved, 1.0f);
}

}  // namespace
}  // namespace physics_test
