/*
 * Gives a drone its own instances of a circuit and a single point, and steers it by choosing which
 * of the two its progress tracker follows. Awake makes the instances and picks the single point,
 * the switch methods change the route later, and OnDestroy removes both instances. The other
 * methods forward to an instance or the tracker, and do nothing or return zero when it is absent.
 */
#include "game/drone/ia.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "game/drone/single_point.h"
#include "game/drone/waypoint_circuit.h"
#include "game/drone/waypoint_progress_tracker.h"

namespace drone {

using engine::Vector3;

// usedWaypoint and usedSinglePoint stay empty on purpose: Awake skips an instance that is already
// set, so copying them would make two drones share routes that the first one destroyed takes with
// it.
IA::IA(const IA& o)
    : ComponentBase(o),
      baseWaypointCircuit(o.baseWaypointCircuit),
      singlePointObject(o.singlePointObject),
      myWpPrTrk(o.myWpPrTrk),
      wpHeight(o.wpHeight),
      maxDotsQty(o.maxDotsQty) {}

void IA::Awake() {
  if (!myWpPrTrk) myWpPrTrk = GetComponent<WaypointProgressTracker>();
  engine::Scene& scene = engine().scene();
  const Vector3 at = transform()->position() + Vector3::up() * wpHeight;
  const engine::Quaternion none = engine::Quaternion::identity();
  if (baseWaypointCircuit && !usedWaypoint) {
    engine::GameObject* copy = scene.Instantiate(*baseWaypointCircuit, at, none);
    copy->SetActive(true);
    usedWaypoint = copy->GetComponent<WaypointCircuit>();
  }
  if (singlePointObject && !usedSinglePoint) {
    engine::GameObject* copy = scene.Instantiate(*singlePointObject, at, none);
    copy->SetActive(true);
    usedSinglePoint = copy->GetComponent<singlePoint>();
  }
  if (myWpPrTrk && usedSinglePoint) myWpPrTrk->setWaypoint(usedSinglePoint.get());
  // The template's own markers count towards maxDotsQty.
  actualDotsQty = usedWaypoint ? static_cast<int>(usedWaypoint->Waypoints().size()) : 0;
}

void IA::OnDestroy() {
  // The route copies belong to this drone. (The object's own scene: this also runs while the whole
  // scene is being torn down.)
  engine::Scene& scene = *gameObject()->scene();
  if (usedWaypoint) scene.Destroy(usedWaypoint->gameObject());
  if (usedSinglePoint) scene.Destroy(usedSinglePoint->gameObject());
}

// Works as a sliding window: with 15 markers and a limit of 15, a new one makes 16, the oldest
// goes and the count returns to 15. A call removes at most one marker.
void IA::addPointToCircuit(Vector3 p) {
  if (!usedWaypoint) return;
  usedWaypoint->addPointAtTheEndOfTheCircuit(p);
  ++actualDotsQty;
  if (actualDotsQty > maxDotsQty) {
    usedWaypoint->cleanOldestWaypoint();
    --actualDotsQty;
  }
  // Comes after both edits, so that one request covers the added and the removed marker.
  if (myWpPrTrk) myWpPrTrk->hasToRecalculateDistance();
}

Vector3 IA::getSinglePointPosition() const {
  return usedSinglePoint ? usedSinglePoint->transform()->position() : Vector3{};
}

void IA::moveSinglePoint(Vector3 v) {
  if (usedSinglePoint) usedSinglePoint->moveSinglePoint(v);
}

void IA::setSinglePointPosition(Vector3 v) {
  if (usedSinglePoint) usedSinglePoint->setReferencePoint(v);
}

void IA::lockSinglePoint() {
  if (usedSinglePoint) usedSinglePoint->moveBackToHomeDuringIdle = false;
}

void IA::unlockSinglePoint() {
  if (usedSinglePoint) usedSinglePoint->moveBackToHomeDuringIdle = true;
}

void IA::setSinglePointcommandResponsive(bool b) {
  if (usedSinglePoint) usedSinglePoint->acceptCommands = b;
}

void IA::setDistanceOfPointToLookAt(float f) {
  if (usedSinglePoint) usedSinglePoint->distance = f;
}

void IA::switchToSinglePoint() {
  // Without both parts the current route stays in force.
  if (!myWpPrTrk || !usedSinglePoint) return;
  myWpPrTrk->setWaypoint(usedSinglePoint.get());
  usedSinglePoint->acceptCommands = true;
}

void IA::switchToCircuit() {
  if (!myWpPrTrk || !usedWaypoint) return;
  myWpPrTrk->setWaypoint(usedWaypoint.get());
  // The single point ignores commands while the drone flies the circuit; switchToSinglePoint turns
  // them on again.
  if (usedSinglePoint) usedSinglePoint->acceptCommands = false;
}

void IA::needToRecalculateDistanceFromCircuit() {
  if (myWpPrTrk) myWpPrTrk->hasToRecalculateDistance();
}

float IA::getDistanceFromRoutePoint() {
  // A result of 0 can also mean that there is no tracker.
  if (!myWpPrTrk) return 0;
  return Vector3::Distance(transform()->position(), myWpPrTrk->getRoutePosition());
}

}  // namespace drone
