// Contact and trigger notifications, the layer matrix, and changes made from inside callbacks.
#include "tests/physics/physics_fixture.h"

namespace physics_test {
namespace {

using ContactTest = PhysicsScene;

// A box starts at y = 2 with half height 0.5 and the floor's top is at y = 0, so it falls 1.5 and
// rests at y = 0.5. Recorders on both objects let the test compare the two views of the same
// touch.
TEST_F(ContactTest, OneEnterAndOneExitPerTouch) {
  GameObject* floor = Floor();
  auto* floorEars = floor->AddComponent<Recorder>();
  GameObject* box = Box("Box", {0, 2, 0}, {1, 1, 1}, 2);
  auto* ears = box->AddComponent<Recorder>();
  Step(150);
  EXPECT_EQ(ears->enters, 1);
  EXPECT_EQ(floorEars->enters, 1) << "both sides hear it";
  EXPECT_EQ(ears->exits, 0);
  EXPECT_GT(ears->stays, 10);
  EXPECT_EQ(ears->lastOther, floor->GetComponent<Collider>());
  // The floor was made with mass 0, so it has no Rigidbody and the box is told of a null body,
  // while the floor is told of the box's body on the next line.
  EXPECT_EQ(ears->lastBody, nullptr);
  EXPECT_EQ(floorEars->lastBody, box->GetComponent<Rigidbody>());
  // This must stop the test on failure, because the lines below read contact 0.
  ASSERT_GT(ears->lastEnter.contactCount, 0);
  EXPECT_NEAR(ears->lastEnter.GetContact(0).normal.y, 1.0f, 1e-3f) << "normal points from the floor to the box";
  EXPECT_NEAR(floorEars->lastEnter.GetContact(0).normal.y, -1.0f, 1e-3f);
  EXPECT_GT(ears->lastEnter.relativeVelocity.y, 3.0f) << "floor's velocity minus the falling box's";

  // The jump breaks the touch without any bounce, so a single step has to notice that the pair has
  // parted and send the exit to both sides. The second fall, 4.5 high, then fits easily within 150
  // steps (3 s).
  box->transform()->set_position({0, 5, 0});
  Step();
  EXPECT_EQ(ears->exits, 1);
  EXPECT_EQ(floorEars->exits, 1);
  Step(150);
  EXPECT_EQ(ears->enters, 2) << "landing again is a new touch";
  EXPECT_EQ(ears->exits, 1);
}

// The zone spans y = -1 to 1 and there is no floor. The falling object, half height 0.25, starts
// touching at y = 1.25 and has left by y = -1.25, so one pass gives one enter and one exit.
TEST_F(ContactTest, TriggersReportEnterAndExitAndPushNothing) {
  GameObject* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, 0);
  zone->GetComponent<Collider>()->set_isTrigger(true);
  auto* zoneEars = zone->AddComponent<Recorder>();
  GameObject* ball = Box("Ball", {0, 3, 0}, {0.5f, 0.5f, 0.5f}, 1);
  auto* ballEars = ball->AddComponent<Recorder>();
  Step(80);
  EXPECT_LT(ball->transform()->position().y, -3.0f) << "it falls straight through";
  EXPECT_EQ(zoneEars->triggerEnters, 1);
  EXPECT_EQ(zoneEars->triggerExits, 1);
  EXPECT_EQ(ballEars->triggerEnters, 1);
  EXPECT_EQ(ballEars->triggerExits, 1);
  // Neither count can be negative, so a zero sum means both are zero.
  EXPECT_EQ(zoneEars->enters + ballEars->enters, 0) << "no collision callbacks for a trigger";
  EXPECT_EQ(zoneEars->lastOther, ball->GetComponent<Collider>());
}

// Neither side is a dynamic body here: the floor has no Rigidbody and the probe is kinematic. The
// pair must still be tested for overlap.
TEST_F(ContactTest, KinematicTriggerSeesStaticColliders) {
  Floor();
  GameObject* probe = Box("Probe", {0, 3, 0}, {1, 1, 1}, 1);
  probe->GetComponent<Rigidbody>()->set_isKinematic(true);
  probe->GetComponent<Collider>()->set_isTrigger(true);
  auto* ears = probe->AddComponent<Recorder>();
  Step();
  // A kinematic body does not fall, so this move is what brings the probe to the floor. At the
  // origin its lower half lies inside the floor, whose top is at y = 0.
  probe->transform()->set_position({0, 0, 0});
  Step(2);
  EXPECT_EQ(ears->triggerEnters, 1);
}

// The cart owns the Rigidbody but no collider of its own; its shape comes from two children
// without bodies. A touch on the wheel must reach the wheel's recorder and the cart's, but not the
// roof's.
TEST_F(ContactTest, ChildCollidersReportToTheirObjectAndToTheBody) {
  Floor();
  GameObject* cart = scene().CreateGameObject("Cart");
  cart->transform()->set_position({0, 1, 0});
  cart->AddComponent<Rigidbody>();
  auto* bodyEars = cart->AddComponent<Recorder>();
  GameObject* wheel = scene().CreateGameObject("Wheel", cart->transform());
  // The wheel's lowest point is 0.3 + 0.2 = 0.5 below the cart's origin, so with the cart at y = 1
  // it starts 0.5 above the floor. The roof sits on the far side of the cart's origin.
  wheel->transform()->set_localPosition({0, -0.3f, 0});
  wheel->AddComponent<SphereCollider>()->set_radius(0.2f);
  auto* wheelEars = wheel->AddComponent<Recorder>();
  GameObject* roof = scene().CreateGameObject("Roof", cart->transform());
  roof->transform()->set_localPosition({0, 0.5f, 0});
  roof->AddComponent<BoxCollider>()->set_size({0.5f, 0.1f, 0.5f});
  auto* roofEars = roof->AddComponent<Recorder>();
  Step(100);
  EXPECT_EQ(wheelEars->enters, 1);
  EXPECT_EQ(bodyEars->enters, 1);
  EXPECT_EQ(roofEars->enters, 0) << "only the touching child hears it";
}

TEST_F(ContactTest, IgnoredLayersPassThroughEachOther) {
  Floor(9);
  GameObject* ghost = Box("Ghost", {0, 2, 0}, {1, 1, 1}, 1, 8);
  GameObject* solid = Box("Solid", {3, 2, 0}, {1, 1, 1}, 1, 7);
  world().IgnoreLayerCollision(8, 9);
  // The pair was set as (8, 9) and is read as (9, 8), so the matrix has to be symmetric. Layer 7
  // stays untouched, which makes the solid box the control.
  EXPECT_TRUE(world().GetIgnoreLayerCollision(9, 8));
  EXPECT_FALSE(world().GetIgnoreLayerCollision(7, 9));
  Step(100);
  EXPECT_LT(ghost->transform()->position().y, -5.0f);
  EXPECT_NEAR(solid->transform()->position().y, 0.5f, 0.02f);
  // Moving an object to another layer applies from the next step.
  ghost->transform()->set_position({-3, 2, 0});
  // The ghost has been falling for 2 s, and moving it does not clear its speed. Starting from rest
  // gives it the same gentle drop the solid box had.
  ghost->GetComponent<Rigidbody>()->set_velocity({});
  ghost->set_layer(7);
  Step(100);
  EXPECT_NEAR(ghost->transform()->position().y, 0.5f, 0.02f);
}

// The three boxes start at the same height, so they land together and their reactions change the
// scene while contacts are being reported.
TEST_F(ContactTest, CallbacksMayDestroyDisableAndCreate) {
  Floor();
  GameObject* a = Box("A", {0, 1, 0}, {1, 1, 1}, 1);
  GameObject* b = Box("B", {3, 1, 0}, {1, 1, 1}, 1);
  GameObject* c = Box("C", {6, 1, 0}, {1, 1, 1}, 1);
  int spawned = 0;
  a->AddComponent<Recorder>()->onEnter = [&](const Collision& hit) {
    scene().Destroy(hit.collider->gameObject());  // the floor goes at the end of the frame
    scene().Destroy(a);
  };
  // The recorder runs this on every enter it hears, so a count of 1 at the end shows that b heard
  // no second enter after switching itself off. The new box's recorder has no reaction, so it
  // spawns nothing further.
  b->AddComponent<Recorder>()->onEnter = [&](const Collision&) {
    b->SetActive(false);
    GameObject* d = Box("D", {9, 3, 0}, {1, 1, 1}, 1);
    d->AddComponent<Recorder>();
    ++spawned;
  };
  c->AddComponent<Recorder>()->onEnter = [&](const Collision&) { c->GetComponent<Collider>()->set_enabled(false); };
  Step(60);
  // Step calls the world directly and does not end a frame. Until this call the floor is still
  // there, and it has to go before the second batch of steps for D to drop below y = 0.
  engine_.Frame(0.0f);  // end of frame: destruction happens
  Step(60);
  EXPECT_EQ(spawned, 1);
  EXPECT_EQ(scene().Find("A"), nullptr);
  EXPECT_LT(c->transform()->position().y, 0.0f) << "without its collider it falls through";
  EXPECT_LT(scene().Find("D")->transform()->position().y, 0.0f) << "the floor is gone";
}

}  // namespace
}  // namespace physics_test
