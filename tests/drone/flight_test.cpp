// Closed-loop flight of the default airframe with the default gains, in the physics world.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "game/drone/drone_flight.h"
#include "game/drone/drone_movement_controller.h"
#include "game/drone/key_state.h"
#include "game/drone/rotor.h"
#include "game/drone/single_point.h"
#include "game/drone/waypoint_circuit.h"
#include "game/drone/waypoint_progress_tracker.h"

namespace drone {
namespace {

using engine::Vector3;

// Flies whole drones in the simulated world and judges them by the tally and pilot state that
// droneFlight exposes. Each test builds a flight from fixed-seed settings, advances it with Run,
// whose argument is in simulated seconds, and then reads the results. Run calls on one flight add
// up, so a key pressed between two of them stays down for the next Run until it is released.
FlightSettings Settings(bool circuit, std::uint32_t seed) {
  FlightSettings s;
  s.circuit = circuit;
  s.seeded = true;
  s.seed = seed;
  return s;
}

class FlightTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(FlightTest, HoldsASinglePointAtHeightTen) {
  droneFlight flight(Settings(false, GetParam()));
  flight.Run(20);
  const flightTally& t = flight.tally(0);
  const singlePoint& point = *flight.pilot(0).usedSinglePoint;
  EXPECT_NEAR(point.referencePoint.y, 10, 1e-4);  // the held point stays where it was put
  EXPECT_LE(t.maxDistanceAfterSettling, 0.5f);    // from 10 s on
  EXPECT_GT(t.maxDistance, 2.5f);                 // it did start 3 m below the point
}

TEST_P(FlightTest, FliesTheDefaultCircuit) {
  droneFlight flight(Settings(true, GetParam()));
  flight.Run(120);
  const flightTally& t = flight.tally(0);
  // The tracker holds its waypoint through a more general type. The cast gives null for anything
  // but a circuit, so the assertion has to come before getLength is called.
  auto* circuit = dynamic_cast<WaypointCircuit*>(flight.drone(0)->GetComponent<WaypointProgressTracker>()->waypoint.get());
  ASSERT_NE(circuit, nullptr);
  EXPECT_LE(t.maxDistance, 10);
  EXPECT_GE(t.minHeight, 1);
  EXPECT_EQ(t.secondsBelow1m, 0);
  EXPECT_GT(t.distanceMade, circuit->getLength());  // more than one lap
  const float look = flight.drone(0)->GetComponent<WaypointProgressTracker>()->lookAheadForTargetOffset;
  EXPECT_GE(look, 3);
  EXPECT_LE(look, 12);
}

// Both parameterised tests run once with seed 1 and once with seed 2.
INSTANTIATE_TEST_SUITE_P(Seeds, FlightTest, ::testing::Values(1u, 2u));

TEST(FlightSteeringTest, SpaceHandsOverToTheSteeredPoint) {
  droneFlight flight(Settings(true, 5));
  flight.Run(15);
  dronePilot& pilot = flight.pilot(0);
  ASSERT_TRUE(pilot.onCircuit());
  flight.keys().Press(DroneKey::Space);
  // A single sixtieth of a second lets the flight see Space; releasing it afterwards keeps the
  // later runs free of the key.
  flight.Run(1.0 / 60);
  flight.keys().Release(DroneKey::Space);
  ASSERT_FALSE(pilot.onCircuit());
  // Copied before the ten seconds of holding, so the climb check below also fails if the point
  // drifts in height meanwhile.
  const Vector3 start = pilot.usedSinglePoint->referencePoint;
  flight.Run(10);  // it was flying at about 2 m/s
  EXPECT_LT(pilot.getDistanceFromRoutePoint(), 0.5f);
  // Climb 5 m with W, then hold.
  flight.keys().Press(DroneKey::W);
  // One second of W must lift the point by 5 m: from a height of 4 it has to end between 8.9 and
  // 9.1.
  flight.Run(1);
  flight.keys().Release(DroneKey::W);
  EXPECT_NEAR(pilot.usedSinglePoint->referencePoint.y, start.y + 5, 0.1f);
  flight.Run(12);
  EXPECT_LT(pilot.getDistanceFromRoutePoint(), 0.5f);
}

TEST(FlightSceneTest, EveryDroneFliesItsOwnCopies) {
  FlightSettings s = Settings(true, 3);
  s.drones = 2;
  droneFlight flight(s);
  flight.Run(0.1);
  for (int k = 0; k < 2; ++k) {
    engine::GameObject* d = flight.drone(k);
    auto* c = d->GetComponent<droneMovementController>();
    // References inside a drone must lead to that drone's own parts; one that led to the other
    // drone would fail here.
    EXPECT_TRUE(c->helixV1->transform()->IsChildOf(d->transform()));
    EXPECT_EQ(c->helixO2->rBody.get(), d->GetComponent<engine::Rigidbody>());
    EXPECT_EQ(c->target.get(), d->GetComponent<WaypointProgressTracker>()->target.get());
  }
  EXPECT_NE(flight.pilot(0).usedWaypoint.get(), flight.pilot(1).usedWaypoint.get());
  EXPECT_NE(flight.drone(0)->GetComponent<droneMovementController>()->target.get(),
            flight.drone(1)->GetComponent<droneMovementController>()->target.get());
  EXPECT_GE(flight.pilot(0).actualDotsQty, 8);
}

}  // namespace
}  // namespace drone
