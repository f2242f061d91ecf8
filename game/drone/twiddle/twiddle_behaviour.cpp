#include "game/drone/twiddle/twiddle_behaviour.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "game/drone/drone_settings.h"
#include "game/drone/twiddle/twiddle_settings.h"
#include "game/drone/waypoint_circuit.h"
#include "game/drone/waypoint_progress_tracker.h"

namespace drone {

using engine::Vector3;

void twiddleBehaviour::setKeys(std::span<const float> ks, engine::GameObject* waypointC) {
  GainsRecord gains{};
  std::copy_n(ks.begin(), std::min(ks.size(), gains.size()), gains.begin());
  if (auto* dmc = GetComponent<droneMovementController>()) {
    dmc->loadGains(gains);
    dmc->testing = true;
  }
  if (!wpt_) wpt_ = GetComponent<WaypointProgressTracker>();
  if (!waypointC) return;
  engine::GameObject* copy = engine().scene().Instantiate(*waypointC, transform()->position() + Vector3{2, 6, 2},
                                                          engine::Quaternion::identity());
  copy->SetActive(true);
  spawnedWaypoint = copy;
  if (wpt_) wpt_->setWaypoint(copy->GetComponent<WaypointCircuit>());
}

Vector3 twiddleBehaviour::currentRoutePoint() { return wpt_ ? wpt_->getRoutePosition() : transform()->position(); }

void twiddleBehaviour::Start() {
  lifeTime = twiddleSettings::timelimit;
  if (!wpt_) wpt_ = GetComponent<WaypointProgressTracker>();
  if (hidebody)
    if (engine::Transform* body = transform()->Find("Body")) body->gameObject()->SetActive(false);
  routePosition = lastroutePosition = currentRoutePoint();
}

bool twiddleBehaviour::hasToBeKilled() const {
  const Vector3 here = transform()->position();
  return Vector3::Distance(here, routePosition) > maxDistance || here.y < 1;
}

void twiddleBehaviour::Update() {
  if (reported_) return;
  age += engine().time().deltaTime();
  lastroutePosition = routePosition;
  routePosition = currentRoutePoint();
  distanceMade += Vector3::Distance(lastroutePosition, routePosition);
  accumulatedDistanceFromRoutePosition += Vector3::Distance(transform()->position(), routePosition);
  // The kill test comes first: a drone killed in the frame its lifetime runs out reports as killed.
  if (hasToBeKilled())
    die(false);
  else if (age > lifeTime)
    die(true);
}

float twiddleBehaviour::fitness() const {
  return normalizeFitness(15 * distanceMade - 0.25f * accumulatedDistanceFromRoutePosition);
}

void twiddleBehaviour::die(bool naturalDeath) {
  reported_ = true;
  if (father) father->setExperimentResult(fitness(), naturalDeath);
  engine::Scene& scene = engine().scene();
  if (spawnedWaypoint) scene.Destroy(spawnedWaypoint.get());
  scene.Destroy(gameObject());
}

}  // namespace drone
