#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "game/drone/key_state.h"
#include "game/drone/look_at.h"
#include "game/drone/polyline.h"
#include "game/drone/single_point.h"
#include "game/drone/waypoint_circuit.h"
#include "game/drone/waypoint_progress_tracker.h"

namespace drone {
namespace {

using engine::GameObject;
using engine::Vector3;

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class RoutesTest : public ::testing::Test {
 protected:
  RoutesTest() : engine_(Options()) {}
  static engine::EngineOptions Options() {
    engine::EngineOptions o;
    o.seeded = true;
    o.seed = 7;
    return o;
  }

  // A circuit whose markers are created in the given order but named so that name order differs.
  WaypointCircuit* MakeCircuit(std::initializer_list<Vector3> markers) {
    GameObject* c = scene().CreateGameObject("Circuit");
    c->SetActive(false);
    int k = 0;
    for (Vector3 p : markers) {
      GameObject* m = scene().CreateGameObject("Waypoint " + WaypointCircuit::toStringOfXdigits(k++), c->transform());
      m->transform()->set_position(p);
    }
    auto* w = c->AddComponent<WaypointCircuit>();
    c->SetActive(true);
    return w;
  }
  engine::Scene& scene() { return engine_.scene(); }

  engine::Engine engine_;
};

TEST_F(RoutesTest, SquareCircuitLengthAndWraps) {
  WaypointCircuit* c = MakeCircuit({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}});
  EXPECT_FLOAT_EQ(c->getLength(), 40);
  EXPECT_FLOAT_EQ(c->editorVisualisationSubsteps, 40);
  ExpectNear(c->GetRoutePosition(0), {0, 0, 0});
  ExpectNear(c->GetRoutePosition(40), {0, 0, 0});
  ExpectNear(c->GetRoutePosition(-5), c->GetRoutePosition(35));
  ExpectNear(c->GetRoutePosition(85), c->GetRoutePosition(5));
  // On a marker (a cumulative distance) the spline passes through it.
  ExpectNear(c->GetRoutePosition(10), {10, 0, 0});
  ExpectNear(c->GetRoutePosition(20), {10, 0, 10});
  ExpectNear(c->GetRoutePosition(30), {0, 0, 10});
  // Half way along the first side, the symmetric Catmull-Rom point: its x is the midpoint and it
  // bulges away from the square's inside.
  Vector3 mid = c->GetRoutePosition(5);
  EXPECT_NEAR(mid.x, 5, 1e-4);
  EXPECT_LT(mid.z, 0);
  Waypoint::RoutePoint rp = c->GetRoutePoint(5);
  EXPECT_NEAR(rp.direction.magnitude(), 1, 1e-4);
  EXPECT_GT(rp.direction.x, 0.9f);
}

TEST_F(RoutesTest, DebugLineClosesTheCircuit) {
  GameObject* c = scene().CreateGameObject("Circuit");
  c->SetActive(false);
  c->transform()->set_position({100, 0, 0});
  Vector3 at[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
  for (int k = 0; k < 4; ++k)
    scene().CreateGameObject("Waypoint " + WaypointCircuit::toStringOfXdigits(k), c->transform())
        ->transform()->set_localPosition(at[k]);
  auto* line = c->AddComponent<polyline>();
  c->AddComponent<WaypointCircuit>();
  c->SetActive(true);
  ASSERT_EQ(line->positionCount(), 41);  // 40 samples 1 m apart and the closing vertex
  ExpectNear(line->GetPosition(10), {10, 0, 0});  // local to the circuit
  ExpectNear(line->GetPosition(40), {0, 0, 0});
}

TEST_F(RoutesTest, MarkersAreTakenInNameOrder) {
  GameObject* c = scene().CreateGameObject("Circuit");
  c->SetActive(false);
  const char* names[] = {"Waypoint 002", "Waypoint 000", "Waypoint 001"};
  Vector3 at[] = {{10, 0, 10}, {0, 0, 0}, {10, 0, 0}};
  for (int k = 0; k < 3; ++k) scene().CreateGameObject(names[k], c->transform())->transform()->set_position(at[k]);
  auto* w = c->AddComponent<WaypointCircuit>();
  c->SetActive(true);
  ExpectNear(w->points[0], {0, 0, 0});
  ExpectNear(w->points[1], {10, 0, 0});
  ExpectNear(w->points[2], {10, 0, 10});
  EXPECT_NEAR(w->getLength(), 20 + std::sqrt(200.0f), 1e-3);
}

TEST_F(RoutesTest, OneMarkerBuildsNoCache) {
  WaypointCircuit* c = MakeCircuit({{3, 4, 5}});
  EXPECT_FALSE(c->hasCache());
  EXPECT_EQ(c->getTotalLengthOfCircuit(), 0);
  EXPECT_EQ(c->getNearestPointTo({0, 0, 0}), 0);
  c->GetRoutePosition(12);  // no cache: must not fail
  std::vector<Vector3> out;
  c->pointsBetween({0, 0, 0}, {1, 1, 1}, 4, out);
  EXPECT_TRUE(out.empty());
}

TEST_F(RoutesTest, NearestPointAndPointsBetween) {
  WaypointCircuit* c = MakeCircuit({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}});
  // Samples stand for s but are taken at s + 1: the marker at distance 10 is sample s = 9.
  EXPECT_FLOAT_EQ(c->getNearestPointTo({10, 0, 0}), 9);
  EXPECT_FLOAT_EQ(c->getNearestPointTo({0, 3, 10}), 29);
  std::vector<Vector3> out;
  out.reserve(16);
  c->pointsBetween({10, 0, 0}, {10, 0, 10}, 5, out);
  ASSERT_EQ(out.size(), 7u);
  // From s = 9 to s = 19 in fifths: the first point is at 11, the fifth at pt2's sample, two beyond.
  ExpectNear(out[0], c->GetRoutePosition(11));
  ExpectNear(out[4], c->GetRoutePosition(19));
  ExpectNear(out[6], c->GetRoutePosition(23));
  // The same point twice spans a whole lap.
  c->pointsBetween({10, 0, 0}, {10, 0, 0}, 4, out);
  ExpectNear(out[0], c->GetRoutePosition(19));
}

TEST_F(RoutesTest, SerialNamesHaveThreeDigits) {
  struct Case {
    int n;
    const char* s;
  } cases[] = {{7, "007"}, {5, "005"}, {42, "042"}, {999, "999"}, {1234, "1234"}};
  for (const auto& c : cases) EXPECT_EQ(WaypointCircuit::toStringOfXdigits(c.n), c.s);
}

TEST_F(RoutesTest, AddedMarkersJoinAndOldestLeaves) {
  WaypointCircuit* c = MakeCircuit({{0, 0, 0}, {10, 0, 0}});
  GameObject* tpl = scene().CreateGameObject("Marker");
  tpl->SetActive(false);
  c->waypointCircuitSinglePoint = tpl;
  c->addPointAtTheEndOfTheCircuit({5, 0, 5});
  auto wps = c->Waypoints();
  ASSERT_EQ(wps.size(), 3u);
  EXPECT_EQ(wps[2]->gameObject()->name(), "Waypoint 002");
  ExpectNear(wps[2]->position(), {5, 0, 5});
  EXPECT_EQ(c->numPoints, 2);  // the cache stays as built
  c->cleanOldestWaypoint();
  engine_.Frame(0.02f);
  wps = c->Waypoints();
  ASSERT_EQ(wps.size(), 2u);
  EXPECT_EQ(wps[0]->gameObject()->name(), "Waypoint 001");
}

class SinglePointTest : public RoutesTest {
 protected:
  void SetUp() override {
    auto keysPtr = std::make_shared<HeldKeys>();
    keys = keysPtr.get();
    engine_.Provide<KeyStateSource>(keysPtr);
    GameObject* o = scene().CreateGameObject("Single point");
    o->transform()->set_position({0, 10, 0});
    point = o->AddComponent<singlePoint>();
    point->acceptCommands = true;
    point->moveBackToHomeDuringIdle = false;
    engine_.Frame(0.1f);  // start
  }
  void Hold(std::initializer_list<DroneKey> held, float seconds) {
    for (DroneKey k : held) keys->Press(k);
    engine_.Frame(seconds);
    keys->ReleaseAll();
    keys->NextFrame();
  }
  HeldKeys* keys = nullptr;
  singlePoint* point = nullptr;
};

TEST_F(SinglePointTest, RouteIsThePointWhateverTheDistance) {
  ExpectNear(point->GetRoutePosition(123), {0, 10, 0});
  EXPECT_EQ(point->GetRoutePoint(5).direction, Vector3::zero());
  EXPECT_FALSE(point->isCircuit());
  EXPECT_EQ(point->getNearestPointTo({4, 4, 4}), 0);
}

TEST_F(SinglePointTest, WReplacesTheArrow) {
  Hold({DroneKey::UpArrow, DroneKey::W}, 0.2f);
  ExpectNear(point->referencePoint, {0, 11, 0});
  Hold({DroneKey::S}, 0.2f);
  ExpectNear(point->referencePoint, {0, 10, 0});
}

TEST_F(SinglePointTest, ArrowsFollowTheLookDirection) {
  Vector3 look = point->getLookingAtPoint();  // angle 0: 8 m along +x, the point turns to face it
  ExpectNear(look, {8, 10, 0});
  Hold({DroneKey::UpArrow}, 0.2f);
  ExpectNear(point->referencePoint, {1, 10, 0});
  Hold({DroneKey::LeftArrow}, 0.2f);  // left of facing +x is +z
  ExpectNear(point->referencePoint, {1, 10, 1});
  Hold({DroneKey::A}, 0.25f);
  EXPECT_FLOAT_EQ(point->angle, 0.2f);
  Hold({DroneKey::D}, 0.25f);
  EXPECT_FLOAT_EQ(point->angle, 0.0f);
}

TEST_F(SinglePointTest, CameraCyclesItsPlacesWithC) {
  GameObject* cam = scene().CreateGameObject("Camera");
  auto* look = cam->AddComponent<lookAt>();
  look->target = point->transform();
  look->positions = {{0, 10, -10}, {10, 10, 0}};
  engine_.Frame(0.02f);
  ExpectNear(cam->transform()->position(), {0, 10, -10});
  ExpectNear(cam->transform()->forward(), {0, 0, 1});
  for (Vector3 want : {Vector3{10, 10, 0}, Vector3{0, 10, -10}}) {
    keys->Press(DroneKey::C);
    engine_.Frame(0.02f);
    keys->Release(DroneKey::C);
    keys->NextFrame();
    engine_.Frame(0.02f);  // held no longer: no further step
    ExpectNear(cam->transform()->position(), want);
  }
  ExpectNear(cam->transform()->forward(), {0, 0, 1});
}

TEST_F(SinglePointTest, IdlePointDriftsHome) {
  GameObject* home = scene().CreateGameObject("Home");
  home->transform()->set_position({0, 0, 0});
  point->setHome(home->transform());
  point->moveBackToHomeDuringIdle = true;
  engine_.Frame(0.2f);  // 5 * 0.25 * 0.2 = 0.25 m
  ExpectNear(point->referencePoint, {0, 9.75f, 0});
  point->acceptCommands = false;
  engine_.Frame(0.2f);
  ExpectNear(point->referencePoint, {0, 9.75f, 0});
}

// A follower on a long square circuit, with a stand-in drone moved by hand.
class TrackerTest : public RoutesTest {
 protected:
  void SetUp() override {
    circuit = MakeCircuit({{0, 5, 0}, {60, 5, 0}, {60, 5, 60}, {0, 5, 60}});
    GameObject* d = scene().CreateGameObject("Drone");
    d->transform()->set_position({0, 5, 0});
    GameObject* t = scene().CreateGameObject("Target");
    tracker = d->AddComponent<WaypointProgressTracker>();
    tracker->target = t;
    tracker->setWaypoint(circuit);
    drone = d->transform();
  }
  WaypointCircuit* circuit = nullptr;
  WaypointProgressTracker* tracker = nullptr;
  engine::Transform* drone = nullptr;
};

TEST_F(TrackerTest, LookAheadStaysWithinBounds) {
  float lo = 100, hi = -100;
  for (int k = 0; k < 3000; ++k) {
    // Fly the stand-in along the route, half a metre ahead of its progress point.
    drone->set_position(circuit->GetRoutePosition(tracker->progressDistance + 0.5f));
    engine_.Frame(1.0f / 60);
    lo = std::min(lo, tracker->lookAheadForTargetOffset);
    hi = std::max(hi, tracker->lookAheadForTargetOffset);
  }
  EXPECT_GE(lo, 3);
  EXPECT_LE(hi, 12);
  EXPECT_GT(hi, 8);   // long straight sides let it grow
  EXPECT_LT(lo, 12);  // the corners shrink it
  EXPECT_GT(tracker->progressDistance, 240);  // more than one lap of 240 m
}

TEST_F(TrackerTest, RefindsProgressAfterBeingKnockedOff) {
  for (int k = 0; k < 120; ++k) {
    drone->set_position(circuit->GetRoutePosition(tracker->progressDistance + 2));
    engine_.Frame(1.0f / 60);
  }
  const float before = tracker->progressDistance;
  EXPECT_GT(before, 5);
  // Knocked 11 m sideways next to the far side of the circuit.
  const Vector3 knocked = circuit->GetRoutePosition(100) + Vector3{11, 0, 0};
  drone->set_position(knocked);
  engine_.Frame(1.0f / 60);  // too far from the progress point: re-found at once
  EXPECT_FLOAT_EQ(tracker->progressDistance, circuit->getNearestPointTo(knocked));
  EXPECT_NEAR(tracker->progressDistance, 100, 2);
}

TEST_F(TrackerTest, PerpendicularFootIsHorizontal) {
  Vector3 f = WaypointProgressTracker::getPerpendicolarPoint({0, 0, 0}, {10, 50, 0}, {4, 7, 3});
  ExpectNear(f, {4, 7, 0});
}

}  // namespace
}  // namespace drone
