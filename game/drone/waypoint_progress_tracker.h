#pragma once
// The route follower of a drone. It keeps a progress distance along its route, moves a look-ahead
// target object ahead of the drone (adapting how far ahead to how much the circuit bends), and each
// frame hands the flight controller its route position, the point to face and the target mode.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"

namespace engine {
class GameObject;
}

namespace drone {

class Waypoint;
class droneMovementController;
class singlePoint;

class WaypointProgressTracker : public engine::ComponentBase<WaypointProgressTracker> {
 public:
  static constexpr float kMinLookAhead = 3;
  static constexpr float kMaxLookAhead = 12;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  // Follows `w` from progress 0 (a circuit re-finds the progress point next frame; a single point
  // makes this drone its home).
  void setWaypoint(Waypoint* w);
  engine::Vector3 getRoutePosition();
  void hasToRecalculateDistance() { needToRecalculateDistanceFromCircuit = true; }
  // Foot of the perpendicular from c onto the horizontal line through a and b, at c's height.
  static engine::Vector3 getPerpendicolarPoint(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c);

  engine::Ref<Waypoint> waypoint;
  float lookAheadForTargetOffset = 5;
  float maxDistFromCircuit = 1;
  float overallDistanceFromTrajectory = 0;
  float distanceOfPointToLookAt = 8;
  engine::Ref<engine::GameObject> target;
  float progressDistance = 0;
  float timer = 0.1f;
  float actualTimer = 1;
  bool needToRecalculateDistanceFromCircuit = false;
  bool drawGizoms = true;

 private:
  void FollowCircuit(Waypoint& w, droneMovementController* c, float dt);
  std::vector<engine::Vector3> between_;  // scratch for the look-ahead adaptation
  bool ownsTarget_ = false;
  engine::Ref<droneMovementController> controller_;  // found once
  engine::Ref<singlePoint> point_;                    // the followed route, when it is a single point
};

}  // namespace drone
