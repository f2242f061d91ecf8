/*
 * Begins a drone's scored flight at its first enable, checks each frame whether it has to end, and
 * then hands the score to the manager and leaves the scene. started_ and reported_ latch these two
 * moments, so neither happens twice.
 */
#include "game/drone/twiddle/twiddle_behaviour.h"

#include "engine/core/log.h"
#include "game/drone/drone_movement_controller.h"
#include "game/drone/twiddle/twiddle_settings.h"

namespace drone {

void twiddleBehaviour::OnEnable() {
  if (started_) return;
  started_ = true;
  startOperations(twiddleSettings::timelimit, hidebody, currentRoutePoint());
}

void twiddleBehaviour::Update() {
  if (reported_) return;
  updateOperations(currentRoutePoint());
  // The kill test comes first: a drone killed in the frame its lifetime runs out reports as killed.
  if (hasToBeKilled())
    die(false);
  else if (age > lifeTime)
    die(true);
}

float twiddleBehaviour::fitness() {
  // 100 made with an accumulated distance of 400 gives 1500 − 100 = 1400, normalized to 0.64.
  return normalizeFitness(15 * distanceMade - 0.25f * accumulatedDistanceFromRoutePosition);
}

void twiddleBehaviour::setKeys(std::span<const float> ks, engine::GameObject& waypointC) {
  writeKeysOnDMC(ks, waypointC);
  if (dmc) dmc->testing = true;
}

std::span<const float> twiddleBehaviour::getKeys() const {
  // Static, so that the returned span outlives the call.
  static constexpr float kNothing[1] = {0};
  engine::Log::Info("Something is wrong. You shouldn't be here!");
  return kNothing;
}

void twiddleBehaviour::setInitialKs(engine::GameObject&) { engine::Log::Info("Something is wrong. You shouldn't be here!"); }

void twiddleBehaviour::die(bool naturalDeath) {
  reported_ = true;
  // With no manager left the score is dropped, but the drone still leaves the scene.
  if (OptimizationManager* f = father.get()) f->setExperimentResult(fitness(), naturalDeath);
  removeFromScene();
}

}  // namespace drone
