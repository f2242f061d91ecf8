/*
 * Steers a drone along its route by keeping a distance travelled and turning it into inputs for
 * the flight controller every frame. A single point is passed on directly as both route position
 * and target. On a circuit, each frame first adapts the look-ahead, using the target where the
 * last frame left it, then moves the target, updates the progress and finally feeds the
 * controller, so the controller sees the new progress.
 */
#include "game/drone/waypoint_progress_tracker.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "game/drone/drone_movement_controller.h"
#include "game/drone/single_point.h"
#include "game/drone/waypoint.h"

namespace drone {

using engine::Vector3;

// At the look-ahead cap of 12 the circuit writes 14 points, so the adaptation runs without
// allocating.
void WaypointProgressTracker::Awake() { between_.reserve(static_cast<size_t>(kMaxLookAhead) + 4); }

void WaypointProgressTracker::Start() {
  // A target authored inside the drone would turn with it; it moves on its own in the world.
  if (target && target->transform()->IsChildOf(transform())) {
    target->transform()->SetParent(nullptr, true);
    ownsTarget_ = true;
  }
}

void WaypointProgressTracker::OnDestroy() {
  // A detached target is no longer below the drone and would outlive it; a target that was never
  // detached is left alone.
  if (ownsTarget_ && target) gameObject()->scene()->Destroy(target.get());
}

// With a null route Update does nothing, and getRoutePosition gives the drone's own position.
void WaypointProgressTracker::setWaypoint(Waypoint* w) {
  waypoint = w;
  progressDistance = 0;
  if (!w) return;
  if (w->isCircuit()) {
    needToRecalculateDistanceFromCircuit = true;
  } else if (auto* sp = dynamic_cast<singlePoint*>(w)) {
    sp->setHome(transform());
  }
}

Vector3 WaypointProgressTracker::getRoutePosition() {
  return waypoint ? waypoint->GetRoutePosition(progressDistance) : transform()->position();
}

Vector3 WaypointProgressTracker::getPerpendicolarPoint(Vector3 a, Vector3 b, Vector3 c) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  const float len2 = dx * dx + dz * dz;
  // When a and b share the same x and z there is no line to project on, so the foot is a at c's
  // height.
  if (len2 < 1e-12f) return {a.x, c.y, a.z};
  // t is not clamped, so the foot may lie outside the segment. For a = (0,0,0), b = (10,0,0), c =
  // (4,2,3), t is 0.4 and the foot is (4,2,0), 3 m from c.
  const float t = ((c.x - a.x) * dx + (c.z - a.z) * dz) / len2;
  return {a.x + dx * t, c.y, a.z + dz * t};
}

void WaypointProgressTracker::Update() {
  Waypoint* w = waypoint.get();
  if (!w) return;
  if (!controller_) controller_ = GetComponent<droneMovementController>();
  droneMovementController* c = controller_.get();
  if (!w->isCircuit()) {
    const Vector3 p = w->GetRoutePosition(progressDistance);
    if (target) target->transform()->set_position(p);
    if (c) {
      c->setRoutePos(p);
      c->followTarget(true);
      // The cast is repeated only while the cached point differs from the route.
      if (point_.get() != w) point_ = dynamic_cast<singlePoint*>(w);
      c->setLookingPoint(point_ ? point_->getLookingAtPoint() : p);
    }
    return;
  }
  FollowCircuit(*w, c, engine().time().deltaTime());
}

void WaypointProgressTracker::FollowCircuit(Waypoint& w, droneMovementController* c, float dt) {
  const Vector3 here = transform()->position();
  const Vector3 targetPos = target ? target->transform()->position() : w.GetRoutePosition(progressDistance);

  // 1. Adapt the look-ahead: shrink it where the circuit bends away from the line to the target.
  if (actualTimer >= 0) {
    actualTimer -= dt;
  } else {
    // Adding the period instead of assigning it carries the overshoot into the next wait.
    actualTimer += timer;
    const Vector3 r = w.GetRoutePosition(progressDistance);
    w.pointsBetween(r, targetPos, static_cast<int>(lookAheadForTargetOffset), between_);
    float sum = 0;
    // Sums the horizontal distances of all but the last point; the limit applies to this sum, not
    // to an average. Comparing k + 1 keeps an empty list from underflowing the unsigned size.
    for (size_t k = 0; k + 1 < between_.size(); ++k)
      sum += Vector3::Distance(between_[k], getPerpendicolarPoint(here, targetPos, between_[k]));
    overallDistanceFromTrajectory = sum;
    lookAheadForTargetOffset += sum > maxDistFromCircuit ? -0.25f : 0.25f;
    if (lookAheadForTargetOffset < kMinLookAhead) lookAheadForTargetOffset = kMinLookAhead;
    if (lookAheadForTargetOffset > kMaxLookAhead) lookAheadForTargetOffset = kMaxLookAhead;
  }

  // 2. Move the look-ahead target.
  if (target) {
    engine::Transform* tt = target->transform();
    tt->set_position(w.GetRoutePoint(progressDistance + lookAheadForTargetOffset).position);
    const Vector3 dir = w.GetRoutePoint(progressDistance).direction;
    // A zero direction gives no heading, so the target keeps its rotation.
    if (dir.sqrMagnitude() > 1e-12f) tt->set_rotation(engine::Quaternion::LookRotation(dir));
  }

  // 3. Advance (or re-find) the progress point.
  if (Vector3::Distance(here, w.GetRoutePosition(progressDistance)) > 10) needToRecalculateDistanceFromCircuit = true;
  if (needToRecalculateDistanceFromCircuit) {
    progressDistance = w.getNearestPointTo(here);
    needToRecalculateDistanceFromCircuit = false;
  } else {
    const Waypoint::RoutePoint rp = w.GetRoutePoint(progressDistance);
    const Vector3 delta = rp.position - here;
    // A negative dot product means the drone has passed the route point, and progress gains half
    // the gap: 2 m past adds 1 m. Progress never moves back here; only the nearest-point search
    // can do that.
    if (Vector3::Dot(delta, rp.direction) < 0) progressDistance += delta.magnitude() * 0.5f;
  }

  // 4. Hand the controller its inputs.
  if (c) {
    const Vector3 routePos = w.GetRoutePosition(progressDistance);
    const float e = Vector3::Distance(here, routePos);
    c->setRoutePos(routePos);
    // The further the drone is off the route, the nearer the point it faces: with the default 8 m,
    // being 3 m off looks 5 m past the progress point.
    c->setLookingPoint(w.GetRoutePosition(distanceOfPointToLookAt + progressDistance - e));
    c->followTarget(false);
  }
}

}  // namespace drone
