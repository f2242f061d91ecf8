// Rigid bodies: falling and resting, transform sync both ways, force modes, explosions, compounds,
// determinism.
#include <cmath>

#include "tests/physics/physics_fixture.h"

namespace physics_test {
namespace {

using BodyTest = PhysicsScene;

// Puts a few simple bodies in a scene, advances it in fixed steps of 0.02 s and compares the
// resulting transforms and velocities with values that can be worked out by hand. In the fixture's
// Box the last argument is the mass, and 0 gives a collider without a body. Changes to bodies and
// colliders are gathered and take effect at the next step or SyncPending, so attachments are read
// only after one of these. The determinism test at the end stands apart: it builds its own engine
// and world for each run.
TEST_F(BodyTest, BoxFallsOntoStaticFloorAndComesToRest) {
  Floor();
  GameObject* box = Box("Box", {0, 3, 0}, {1, 1, 1}, 1);
  auto* rb = box->GetComponent<Rigidbody>();
  Step(10);
  EXPECT_LT(box->transform()->position().y, 3.0f) << "gravity pulls the box down";
  EXPECT_LT(rb->velocity().y, -1.0f);
  // 240 steps are 4.8 s, time enough to land, settle and fall asleep. The centre then rests half a
  // box height above the floor's top at y = 0.
  Step(240);
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.02f);
  EXPECT_LT(rb->velocity().magnitude(), 0.05f);
  EXPECT_NEAR(Quaternion::Angle(box->transform()->rotation(), Quaternion::identity()), 0.0f, 1.0f);
  EXPECT_TRUE(rb->IsSleeping()) << "a body at rest falls asleep";
}

TEST_F(BodyTest, KinematicBodyMovesOnlyWithItsTransformAndPushesOthers) {
  Floor();
  GameObject* pusher = Box("Pusher", {-3, 0.5f, 0}, {1, 1, 1}, 1);
  auto* rb = pusher->GetComponent<Rigidbody>();
  rb->set_isKinematic(true);
  GameObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1);
  Step(5);
  // Both the impulse and the velocity would move a dynamic body at once, so the exact comparisons
  // below show that a kinematic one ignores them.
  rb->AddForce({0, 1000, 0}, ForceMode::Impulse);
  rb->set_velocity({50, 0, 0});
  Step(20);
  EXPECT_EQ(pusher->transform()->position().x, -3.0f) << "neither gravity, forces nor velocity move it";
  EXPECT_EQ(pusher->transform()->position().y, 0.5f);
  // Sweep it through the crate by its transform.
  for (int i = 0; i < 50; ++i) {
    // Small moves, one per step, give the solver a contact to work with; a single jump would land
    // the pusher inside the crate or past it. The last one, i = 49, ends at -3 + 2.5 = -0.5.
    pusher->transform()->set_position({-3 + 0.05f * static_cast<float>(i + 1), 0.5f, 0});
    Step();
  }
  EXPECT_NEAR(pusher->transform()->position().x, -0.5f, 1e-4f);
  // The pusher's right face ends at x = 0, so the crate's centre belongs near 0.5; the bound
  // allows for a little overlap.
  EXPECT_GT(crate->transform()->position().x, 0.4f) << "the kinematic body shoves the crate";
}

TEST_F(BodyTest, SettingADynamicTransformTeleportsAndKeepsVelocity) {
  GameObject* ball = Box("Ball", {0, 10, 0}, {1, 1, 1}, 1);
  auto* rb = ball->GetComponent<Rigidbody>();
  rb->set_useGravity(false);
  rb->set_velocity({1, 0, 0});
  // Gets the body into the world and moving first, so that the write below hits a body already
  // being simulated.
  Step();
  ball->transform()->set_position({100, 10, 0});
  Step();
  // The step starts from the new place and adds 1 m/s * 0.02 s = 0.02 m.
  EXPECT_NEAR(ball->transform()->position().x, 100.02f, 1e-3f);
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-4f);
  rb->MovePosition({-5, 10, 0});
  // The body's own position changes at once, before a step has run; the next step then adds its
  // 0.02 m, giving -4.98.
  EXPECT_EQ(rb->position().x, -5.0f);
  Step();
  EXPECT_NEAR(ball->transform()->position().x, -4.98f, 1e-3f);
}

TEST_F(BodyTest, ForceModesScaleByMassAndStep) {
  struct Case {
    ForceMode mode;
    // Force: 10 * 0.02 / 2 = 0.1. Acceleration leaves out the mass: 10 * 0.02 = 0.2. Impulse
    // leaves out the step: 10 / 2 = 5. VelocityChange leaves out both: 10.
    float expectedSpeed;  // after one 0.02 s step, mass 2, push 10
  };
  const Case cases[] = {{ForceMode::Force, 0.1f}, {ForceMode::Acceleration, 0.2f}, {ForceMode::Impulse, 5.0f},
                        {ForceMode::VelocityChange, 10.0f}};
  float z = 0;
  for (const Case& c : cases) {
    // Earlier bodies stay in the scene, so each gets its own place 5 m further along z and they
    // cannot touch.
    GameObject* go = Box("Body", {0, 0, z += 5}, {1, 1, 1}, 2);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->set_useGravity(false);
    rb->set_angularDrag(0);
    rb->AddForce({10, 0, 0}, c.mode);
    Step();
    EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-4f) << static_cast<int>(c.mode);
    // If the push were kept for a second step, the speed would double, for Force from 0.1 to 0.2.
    Step();
    EXPECT_NEAR(rb->velocity().x, c.expectedSpeed, 1e-4f) << "a push lasts one step only";
  }
}

TEST_F(BodyTest, RelativeTorqueTurnsAboutTheBodyAxis) {
  GameObject* go = Box("Spinner", {0, 0, 0}, {1, 1, 1}, 1);
  go->transform()->set_rotation(Quaternion::Euler(0, 90, 0));  // local x points along world -z
  auto* rb = go->GetComponent<Rigidbody>();
  rb->set_useGravity(false);
  rb->AddRelativeTorque({1, 0, 0}, ForceMode::VelocityChange);
  Step();
  // The body spins about this very axis, so the axis still points the same way after the step and
  // may be read then.
  Vector3 expected = go->transform()->TransformDirection({1, 0, 0});
  Vector3 w = rb->angularVelocity();
  EXPECT_NEAR(w.magnitude(), 1.0f, 0.01f);
  EXPECT_GT(Vector3::Dot(w.normalized(), expected), 0.999f);
}

TEST_F(BodyTest, ExplosionFallsOffToNothingAtItsRadius) {
  struct Case {
    float distance;
    // The push falls linearly with distance, 100 * (1 - d / 10): 95 at 0.5 m, 50 at 5 m, 10 at 9 m
    // and nothing beyond 10 m. The distance is taken to the body's centre; measured to the near
    // face of the 0.2 m box, the first case would give 96.
    float expectedSpeed;  // impulse 100 on mass 1, radius 10
  };
  const Case cases[] = {{0.5f, 95}, {5, 50}, {9, 10}, {10.5f, 0}};
  float z = 0;
  for (const Case& c : cases) {
    // z moves on inside this call, and the explosion below reads the new value, so centre and body
    // share one row.
    GameObject* go = Box("Debris", {c.distance, 0, z += 30}, {0.2f, 0.2f, 0.2f}, 1);
    auto* rb = go->GetComponent<Rigidbody>();
    rb->set_useGravity(false);
    rb->AddExplosionForce(100, {0, 0, z}, 10, 0, ForceMode::Impulse);
    Step();
    Vector3 v = rb->velocity();
    EXPECT_NEAR(v.magnitude(), c.expectedSpeed, 0.01f) << c.distance;
    // A body that was not pushed has no direction, and the strict comparison would fail on 0 > 0.
    if (c.expectedSpeed > 0) {
      EXPECT_GT(v.x, 0.99f * v.magnitude()) << "pushed straight away from the centre";
    }
  }
}

TEST_F(BodyTest, ExplosionUpwardsModifierLiftsWhatItThrows) {
  GameObject* go = Box("Crate", {4, 0, 0}, {0.5f, 0.5f, 0.5f}, 1);
  auto* rb = go->GetComponent<Rigidbody>();
  rb->set_useGravity(false);
  // The distance is 4 of 8 m, so 10 * (1 - 4 / 8) = 5. Had the lowered centre counted for the
  // strength too, the distance would be 5.66 m and the speed only about 2.9.
  rb->AddExplosionForce(10, {0, 0, 0}, 8, 4, ForceMode::VelocityChange);
  Step();
  Vector3 v = rb->velocity();
  // Strength from the true distance (half of full), direction from 4 m below the centre: 45 degrees up.
  EXPECT_NEAR(v.magnitude(), 5.0f, 0.01f);
  EXPECT_NEAR(v.x, v.y, 0.01f);
}

TEST_F(BodyTest, ChildCollidersJoinTheNearestBodyAbove) {
  GameObject* parent = scene().CreateGameObject("Cart");
  auto* rb = parent->AddComponent<Rigidbody>();
  rb->set_mass(4);
  GameObject* left = scene().CreateGameObject("Left", parent->transform());
  left->transform()->set_localPosition({-1, 0, 0});
  auto* leftCollider = left->AddComponent<SphereCollider>();
  GameObject* right = scene().CreateGameObject("Right", parent->transform());
  right->transform()->set_localPosition({3, 0, 0});
  auto* rightCollider = right->AddComponent<SphereCollider>();
  GameObject* loose = Box("Loose", {0, -5, 0}, {1, 1, 1}, 0);
  world().SyncPending();

  EXPECT_EQ(leftCollider->attachedRigidbody(), rb);
  EXPECT_EQ(rightCollider->attachedRigidbody(), rb);
  EXPECT_EQ(loose->GetComponent<Collider>()->attachedRigidbody(), nullptr);
  Vector3 com = rb->worldCenterOfMass();
  // The spheres sit at x = -1 and x = 3, so their middle is (-1 + 3) / 2 = 1, not the cart's own
  // origin.
  EXPECT_NEAR(com.x, 1.0f, 1e-4f) << "the centre of mass lies between the two equal spheres";

  rb->set_useGravity(false);
  // The force acts 2 m to the right of the centre of mass, and an upward push on that arm turns
  // the body about +z.
  rb->AddForceAtPosition({0, 1, 0}, {3, 0, 0}, ForceMode::Impulse);
  Step();
  EXPECT_GT(rb->angularVelocity().z, 0.0f) << "pushing up at the right end turns it";
  EXPECT_NEAR(left->transform()->localPosition().x, -1.0f, 1e-4f) << "children ride along";

  RaycastHit hit;
  // The ray starts above where the sphere is now, since the cart has moved in the step. A hit
  // names the child's collider but the parent's body.
  ASSERT_TRUE(world().Raycast(right->transform()->position() + Vector3{0, 5, 0}, Vector3::down(), hit));
  EXPECT_EQ(hit.collider, rightCollider);
  EXPECT_EQ(hit.rigidbody, rb);

  // Removing the body leaves the colliders static.
  scene().Destroy(rb);
  // A frame of zero length lets the engine carry out the destroy without moving time on; the sync
  // then attaches the colliders anew.
  engine_.Frame(0.0f);
  world().SyncPending();
  EXPECT_EQ(leftCollider->attachedRigidbody(), nullptr);
}

TEST_F(BodyTest, ABodyAddedAboveAnotherLeavesThatBodysCollidersWithIt) {
  GameObject* outer = scene().CreateGameObject("Outer");
  auto* side = scene().CreateGameObject("Side", outer->transform())->AddComponent<SphereCollider>();
  GameObject* mid = scene().CreateGameObject("Mid", outer->transform());
  mid->transform()->set_localPosition({2, 0, 0});
  auto* inner = mid->AddComponent<Rigidbody>();
  auto* midCollider = mid->AddComponent<SphereCollider>();
  auto* deep = scene().CreateGameObject("Deep", mid->transform())->AddComponent<SphereCollider>();
  GameObject* idle = scene().CreateGameObject("Idle", outer->transform());
  // Switched off before the first sync, so this body is passed over when its child looks for an
  // owner.
  idle->AddComponent<Rigidbody>()->set_enabled(false);
  auto* underIdle = scene().CreateGameObject("UnderIdle", idle->transform())->AddComponent<SphereCollider>();
  world().SyncPending();
  // Before the outer body exists, side has no body above it and is static, while deep finds inner
  // one level up.
  ASSERT_EQ(side->attachedRigidbody(), nullptr);
  ASSERT_EQ(deep->attachedRigidbody(), inner);

  auto* body = outer->AddComponent<Rigidbody>();
  world().SyncPending();
  EXPECT_EQ(side->attachedRigidbody(), body);
  EXPECT_EQ(underIdle->attachedRigidbody(), body) << "a body that is off owns nothing";
  EXPECT_EQ(midCollider->attachedRigidbody(), inner);
  EXPECT_EQ(deep->attachedRigidbody(), inner);

  // Switching a body off hands its colliders to the next enabled body above, and switching it on
  // takes them back; side belongs to the outer body throughout.
  inner->set_enabled(false);
  world().SyncPending();
  EXPECT_EQ(midCollider->attachedRigidbody(), body);
  EXPECT_EQ(deep->attachedRigidbody(), body);
  inner->set_enabled(true);
  world().SyncPending();
  EXPECT_EQ(midCollider->attachedRigidbody(), inner);
  EXPECT_EQ(deep->attachedRigidbody(), inner);
  EXPECT_EQ(side->attachedRigidbody(), body);
}

TEST_F(BodyTest, ChangingAShapeOrKinematicFlagRebuildsTheBodyInPlace) {
  Floor();
  GameObject* box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 1);
  Step(30);
  // The size grows about the centre: at y = 0.5 a height of 3 m reaches down to -1. Once pushed
  // out, the box rests at half its height, 1.5.
  box->GetComponent<BoxCollider>()->set_size({1, 3, 1});  // now it pokes 1 m into the floor
  Step(60);
  EXPECT_NEAR(box->transform()->position().y, 1.5f, 0.05f) << "pushed back out with the new size";
  auto* rb = box->GetComponent<Rigidbody>();
  rb->set_isKinematic(true);
  box->transform()->set_position({0, 5, 0});
  Step(30);
  EXPECT_EQ(box->transform()->position().y, 5.0f);
  rb->set_isKinematic(false);
  // 60 steps are 1.2 s, enough to fall the 3 m from 5 to below 2.
  Step(60);
  EXPECT_LT(box->transform()->position().y, 2.0f) << "dynamic again, it falls";
}

TEST_F(BodyTest, ACopyOfABodyInTheWorldIsABodyOfItsOwn) {
  GameObject* original = Box("Original", {0, 10, 0}, {1, 1, 1}, 1);
  auto* a = original->GetComponent<Rigidbody>();
  a->set_useGravity(false);
  a->set_velocity({1, 0, 0});
  Step(5);
  GameObject* copy = scene().Instantiate(*original, Vector3{0, 20, 0}, Quaternion::identity());
  auto* b = copy->GetComponent<Rigidbody>();
  // Gravity and velocity are set apart from the original's, so any state shared by the two bodies
  // would show up in one of them.
  b->set_useGravity(true);
  b->set_velocity({0, 0, 0});
  Step(10);
  EXPECT_LT(copy->transform()->position().y, 19.9f) << "the copy is simulated, with its own settings";
  EXPECT_NEAR(copy->transform()->position().x, 0.0f, 1e-5f);
  EXPECT_NEAR(original->transform()->position().y, 10.0f, 1e-5f) << "the original keeps its own";
  EXPECT_NEAR(a->velocity().x, 1.0f, 1e-4f);

  // Switching either off takes out that one alone.
  original->SetActive(false);
  const float copyY = copy->transform()->position().y;
  Step(10);
  EXPECT_LT(copy->transform()->position().y, copyY) << "the copy still falls";
  // Up to the switch-off the original made 5 + 10 steps at 1 m/s, which is 15 * 0.02 = 0.3 m. The
  // 10 steps after it is switched on again bring it to 0.5.
  EXPECT_NEAR(original->transform()->position().x, 0.3f, 1e-3f) << "the original no longer moves";
  original->SetActive(true);
  // Set afresh, so the test does not depend on whether a velocity survives being switched off.
  a->set_velocity({1, 0, 0});
  copy->SetActive(false);
  Step(10);
  EXPECT_NEAR(original->transform()->position().x, 0.5f, 1e-3f) << "the original moves again";
}

TEST_F(BodyTest, FreezeFlagsHoldAxes) {
  Floor();
  GameObject* go = Box("Slider", {0, 3, 0}, {1, 1, 1}, 1);
  auto* rb = go->GetComponent<Rigidbody>();
  rb->set_constraints(kFreezePositionY | kFreezeRotation);
  rb->AddForce({5, 0, 0}, ForceMode::VelocityChange);
  rb->AddTorque({0, 0, 5}, ForceMode::VelocityChange);
  Step(10);
  EXPECT_NEAR(go->transform()->position().y, 3.0f, 1e-5f);
  // x is left free: 5 m/s over 10 steps is about 1 m, so passing 0.5 shows that the freeze holds
  // only the axes it names.
  EXPECT_GT(go->transform()->position().x, 0.5f);
  EXPECT_NEAR(Quaternion::Angle(go->transform()->rotation(), Quaternion::identity()), 0.0f, 1e-3f);
}

TEST_F(BodyTest, ContinuousDetectionStopsAFastSmallBody) {
  Box("Wall", {0, 0, 5}, {4, 4, 0.1f}, 0);
  GameObject* bullet = scene().CreateGameObject("Bullet");
  auto* rb = bullet->AddComponent<Rigidbody>();
  rb->set_mass(0.05f);
  rb->set_useGravity(false);
  // Without sweeping, the first step would go from z = 0 to z = 6, and neither end touches the
  // wall at z = 5.
  rb->set_collisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
  bullet->AddComponent<SphereCollider>()->set_radius(0.05f);
  auto* ears = bullet->AddComponent<Recorder>();
  rb->set_velocity({0, 0, 300});  // 6 m per step, far more than the wall is thick
  Step(3);
  EXPECT_LT(bullet->transform()->position().z, 5.0f);
  EXPECT_EQ(ears->enters, 1) << "and it hears that it hit";
}

TEST_F(BodyTest, InterpolatedPoseBlendsTheLastTwoSteps) {
  GameObject* go = Box("Glider", {0, 0, 0}, {1, 1, 1}, 1);
  auto* rb = go->GetComponent<Rigidbody>();
  rb->set_useGravity(false);
  rb->set_interpolation(RigidbodyInterpolation::Interpolate);
  rb->set_velocity({10, 0, 0});
  // Two steps are needed to have two poses to blend: x = 0.2 and x = 0.4, whose midpoint is 0.3.
  Step(2);
  Vector3 p;
  Quaternion q;
  rb->InterpolatedPose(0.5f, p, q);
  EXPECT_NEAR(p.x, 0.3f, 1e-3f);
}

// Builds a small pile and returns the poses after some steps.
std::vector<float> RunPile() {
  // Engine and world are new for each run, so nothing left by the first can steer the second.
  Engine engine(SeededOptions());
  auto world = std::make_shared<PhysicsWorld>();
  engine.Provide(world);
  GameObject* floor = engine.scene().CreateGameObject("Floor");
  floor->transform()->set_position({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->set_size({20, 1, 20});
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 12; ++i) {
    GameObject* go = engine.scene().CreateGameObject("Box");
    // Boxes start 0.05 m apart vertically, with small shifts, turns and a tilt, so that they meet
    // unevenly. Box 4, for example, starts at x = 0.13, y = 4.8, z = 0.
    go->transform()->set_position({0.13f * static_cast<float>(i % 3), 0.6f + 1.05f * static_cast<float>(i), 0.07f * static_cast<float>(i % 2)});
    go->transform()->set_rotation(Quaternion::Euler(0, 7.0f * static_cast<float>(i), 3));
    bodies.push_back(go->AddComponent<Rigidbody>());
    go->AddComponent<BoxCollider>();
  }
  // Steps the world directly for 3 s, so frame timing plays no part in the result.
  for (int i = 0; i < 150; ++i) world->Simulate(0.02f);
  std::vector<float> state;
  for (Rigidbody* rb : bodies) {
    Vector3 p = rb->transform()->position();
    Quaternion q = rb->transform()->rotation();
    Vector3 v = rb->velocity();
    // Ten numbers for each body, in the order the bodies were created: position, rotation,
    // velocity.
    state.insert(state.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z});
  }
  return state;
}

TEST(BodyDeterminism, SameSceneSteppedTwiceGivesIdenticalStates) {
  std::vector<float> a = RunPile();
  std::vector<float> b = RunPile();
  ASSERT_EQ(a.size(), b.size());
  // Compared exactly, with no tolerance, as a small difference would grow over further steps. The
  // index tells where the runs part: value 27 is body 2, number 7, its velocity along x.
  for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "value " << i;
}

}  // namespace
}  // namespace physics_test
