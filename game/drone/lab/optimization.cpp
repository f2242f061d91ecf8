/*
 * Gives a drone individual its controllers, its own route copy and its life figures.
 * writeKeysOnDMC() installs a genome, startOperations() opens the life with an id and a first
 * route point, and updateOperations() then adds one sample per frame. hasToBeKilled() judges by
 * the route point those two stored, so it needs them to have run first.
 */
#include "game/drone/lab/optimization.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "game/drone/drone_settings.h"
#include "game/drone/model_part.h"
#include "game/drone/waypoint_circuit.h"
#include "game/drone/waypoint_progress_tracker.h"

namespace drone {

using engine::Vector3;

void OptimizationManager::activeDrone(OptimizationBehaviour& opt) { opt.set_enabled(true); }

// Only maxDistance and father are carried over. Id, age, sums, controllers and route copy start at
// their defaults, so two individuals never share a route object.
OptimizationBehaviour::OptimizationBehaviour(const OptimizationBehaviour& o)
    : engine::Component(o), GainSource(), maxDistance(o.maxDistance), father(o.father) {}

void OptimizationBehaviour::findParts() {
  if (!dmc) dmc = GetComponent<droneMovementController>();
  if (!wpt) wpt = GetComponent<WaypointProgressTracker>();
}

bool OptimizationBehaviour::hasToBeKilled() const {
  const Vector3 here = transform()->position();
  return Vector3::Distance(here, routePosition) > maxDistance || here.y < 1;
}

void OptimizationBehaviour::writeKeysOnDMC(std::span<const float> v, engine::GameObject& waypointCircuit) {
  findParts();
  GainsRecord g{};
  // A short genome leaves the remaining gains at 0; values beyond the record are ignored.
  for (std::size_t k = 0; k < g.size() && k < v.size(); ++k) g[k] = v[k];
  yPID = std::make_shared<PID>(g[0], g[1], g[2], g[3]);
  zPID = std::make_shared<PID>(g[4], g[5], g[6], g[7]);
  // x and z use the same four gains but separate controllers, as do pitch and roll below.
  xPID = std::make_shared<PID>(g[4], g[5], g[6], g[7]);
  yawPID = std::make_shared<PID>(g[8], g[9], g[10], g[11]);
  pitchPID = std::make_shared<PID>(g[12], g[13], g[14], g[15]);
  rollPID = std::make_shared<PID>(g[12], g[13], g[14], g[15]);
  if (droneMovementController* c = dmc.get()) {
    c->setKs(yPID, zPID, xPID, pitchPID, rollPID, yawPID);
    c->setConsts(g[16], g[17], g[18], g[19], g[20], g[22], g[23]);
  }
  engine::Scene& scene = engine().scene();
  // Drops the route of an earlier call, so that an individual given new gains keeps a single copy.
  if (spawnedWaypoint) scene.Destroy(spawnedWaypoint.get());
  engine::GameObject* copy = scene.Instantiate(waypointCircuit, transform()->position() + Vector3{2, 6, 2},
                                               engine::Quaternion::identity());
  copy->SetActive(true);
  spawnedWaypoint = copy;
  if (WaypointProgressTracker* t = wpt.get()) t->setWaypoint(copy->GetComponent<WaypointCircuit>());
}

Vector3 OptimizationBehaviour::currentRoutePoint() {
  findParts();
  WaypointProgressTracker* t = wpt.get();
  return t ? t->getRoutePosition() : transform()->position();
}

void OptimizationBehaviour::startOperations(float lt, bool hidebody, Vector3 r) {
  if (OptimizationManager* f = father.get()) id = f->takeId();
  if (hidebody) hideBody(*gameObject());
  lifeTime = lt;
  findParts();
  routePosition = r;
  // Both points start equal, so the first update adds only the advance from r and not a jump from
  // the origin.
  lastroutePosition = r;
}

void OptimizationBehaviour::hideBody(engine::GameObject& drone) {
  engine::Transform* t = drone.transform();
  if (engine::Transform* body = t->Find("Body")) body->gameObject()->SetActive(false);
  for (int k : {1, 0, 4, 3}) {
    if (k >= t->childCount()) continue;
    if (auto* part = t->GetChild(k)->gameObject()->GetComponent<modelPart>()) part->set_enabled(false);
  }
}

void OptimizationBehaviour::updateOperations(Vector3 r) {
  age += engine().time().deltaTime();
  // The old point must be kept before it is overwritten, or the advance would always be 0.
  lastroutePosition = routePosition;
  routePosition = r;
  distanceMade += Vector3::Distance(lastroutePosition, routePosition);
  // A sum over frames, not an average: 10 frames at 1.5 from the point add 15.
  accumulatedDistanceFromRoutePosition += Vector3::Distance(transform()->position(), r);
}

void OptimizationBehaviour::removeFromScene() {
  dead_ = true;
  engine::Scene& scene = engine().scene();
  if (spawnedWaypoint) scene.Destroy(spawnedWaypoint.get());
  scene.Destroy(gameObject());
}

}  // namespace drone
