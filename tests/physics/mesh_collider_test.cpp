// A mesh collider is the hull of its mesh's points: a mesh that repeats its corners (as every
// rendered mesh does, once per face) moves exactly as one that lists each corner once.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "physics_fixture.h"

namespace {

using namespace physics_test;

struct Drop {
  Engine engine{SeededOptions()};
  std::shared_ptr<PhysicsWorld> world = std::make_shared<PhysicsWorld>();
  Rigidbody* body = nullptr;

  explicit Drop(std::vector<Vector3> points) {
    engine.Provide(world);
    GameObject* floor = engine.scene().CreateGameObject("Floor");
    floor->transform()->set_position({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->set_size({20, 1, 20});
    GameObject* rock = engine.scene().CreateGameObject("Rock");
    rock->transform()->SetPositionAndRotation({0, 1.5f, 0}, Quaternion::Euler(25, 10, 40));
    body = rock->AddComponent<Rigidbody>();
    rock->AddComponent<MeshCollider>()->set_vertices(std::move(points));
    body->set_angularVelocity({1, 3, 0});
  }
};

TEST(MeshCollider, RepeatedPointsChangeNothing) {
  // An uneven rock: corners at several distances, so that it tumbles as it lands.
  const std::vector<Vector3> corners{{0.5f, 0, 0},  {-0.4f, 0.1f, 0}, {0, 0.6f, 0.1f}, {0.1f, -0.3f, 0},
                                     {0, 0, 0.45f}, {0.1f, 0, -0.5f}, {0.3f, 0.3f, 0.3f}, {-0.2f, -0.2f, -0.25f}};
  std::vector<Vector3> repeated = corners;
  for (int round = 0; round < 2; ++round)
    for (auto it = corners.rbegin(); it != corners.rend(); ++it) repeated.push_back(*it);
  Drop plain(corners), doubled(repeated);
  // Every corner is part of the hull: a ray aimed at it from outside meets the surface there.
  const Collider& hull = *doubled.body->GetComponent<MeshCollider>();
  const Transform& pose = *doubled.body->transform();
  for (Vector3 corner : corners) {
    const Vector3 at = pose.TransformPoint(corner), outward = (at - pose.position()).normalized();
    RaycastHit hit;
    ASSERT_TRUE(hull.Raycast(at + outward * 3, -outward, hit, 10));
    EXPECT_NEAR(Vector3::Distance(hit.point, at), 0, 0.03f) << "corner " << corner.x << " " << corner.y << " " << corner.z;
  }
  const Quaternion start = plain.body->rotation();
  for (int step = 0; step < 150; ++step) {
    plain.world->Simulate(0.02f);
    doubled.world->Simulate(0.02f);
    ASSERT_EQ(plain.body->worldCenterOfMass(), doubled.body->worldCenterOfMass()) << "at step " << step;
    ASSERT_EQ(plain.body->rotation(), doubled.body->rotation()) << "at step " << step;
  }
  EXPECT_LT(plain.body->worldCenterOfMass().y, 0.7f);  // it landed
  EXPECT_GT(Quaternion::Angle(start, plain.body->rotation()), 5.0f);  // and turned over
}

}  // namespace
