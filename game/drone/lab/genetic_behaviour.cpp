/*
 * Gives one individual its genes, runs its life and reports the result. The gene setters fill
 * myVals and hand it to writeKeysOnDMC; OnEnable starts the life, and Update ends it by a kill, by
 * age or at the father's request. The father is optional, so each call to it follows a null test.
 */
#include "game/drone/lab/genetic_behaviour.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/drone/lab/blx.h"
#include "game/drone/lab/genetic_settings.h"

namespace drone {

// Leaves out the age, the report state and the started flag, so a clone begins a life of its own.
geneticBehaviour::geneticBehaviour(const geneticBehaviour& o)
    : ComponentBase(o), hidebody(o.hidebody), fixedValues(o.fixedValues), myVals(o.myVals), valsAlphas(o.valsAlphas) {}

engine::Random& geneticBehaviour::random() { return engine().random(); }

geneticFather* geneticBehaviour::geneticParent() const { return dynamic_cast<geneticFather*>(father.get()); }

void geneticBehaviour::OnEnable() {
  // Enabling again after a pause must not restart the life or reread the limit.
  if (started_) return;
  started_ = true;
  geneticFather* f = geneticParent();
  const float lt = f ? f->currentTimelimit() : lifeTime;
  startOperations(lt, hidebody, currentRoutePoint());
}

void geneticBehaviour::Update() {
  if (dead_ && reported) return;
  if (!dead_) {
    updateOperations(currentRoutePoint());
    if (hasToBeKilled()) die(false);
  }
  // The lifetime test comes after the kill test: a drone killed in the frame its life runs out
  // still reports.
  if (!reported && (age > lifeTime || fatherSayIHaveToSendMyData)) {
    reported = true;
    if (geneticFather* f = geneticParent()) f->storeDataAboutIndividualLife(this);
    die(true);
  }
  if (geneticFather* f = geneticParent()) f->lived(*this);
  // A drone killed without reporting is gone at the end of this frame; nothing more to do.
  if (dead_) reported = true;
}

float geneticBehaviour::fitness() {
  // A distance of 10 with an accumulated deviation of 50 gives 150 - 10 = 140 before normalizing.
  return GeneticSettings::normalizeFitness(15 * distanceMade - accumulatedDistanceFromRoutePosition / 5);
}

void geneticBehaviour::setKeys(std::span<const float> ks, engine::GameObject& waypoint) {
  myVals.assign(valsAlphas.size(), 0.0f);
  for (std::size_t i = 0; i < myVals.size() && i < ks.size(); ++i) myVals[i] = ks[i];
  // One draw decides for the whole genome, and mutate then goes over every gene.
  if (uniformInclusive(random(), 0, 1) < GeneticSettings::mutationProbability) mutate();
  writeKeysOnDMC(myVals, waypoint);
}

void geneticBehaviour::setInitialKs(engine::GameObject& waypoint) {
  if (fixedValues) {
    for (std::size_t i = 0; i < myVals.size() && i < valsAlphas.size(); ++i) {
      // A gene of 0.5 with alpha 0.3 gets w = 0.3 and lands between 0.2 and 0.8; a gene of 0 stays
      // 0.
      const float w = std::fabs(2 * myVals[i] * valsAlphas[i]);
      myVals[i] += uniformInclusive(random(), -w, w);
    }
  } else {
    myVals.assign(valsAlphas.size(), 0.0f);
    for (float& v : myVals) v = uniformInclusive(random(), -1, 1);
  }
  writeKeysOnDMC(myVals, waypoint);
}

void geneticBehaviour::setInitialKs(engine::GameObject& waypoint, std::span<const float> vals,
                                    std::span<const float> changes) {
  if (myVals.size() < valsAlphas.size()) myVals.resize(valsAlphas.size(), 0.0f);
  for (std::size_t i = 0; i < myVals.size(); ++i) {
    // The changes are half-widths whose sign is ignored: a value of 2 with a change of -0.5 gives
    // 1.5 to 2.5, and a missing change leaves the value exact.
    const float c = i < changes.size() ? std::fabs(changes[i]) : 0.0f;
    myVals[i] = (i < vals.size() ? vals[i] : 0.0f) + uniformInclusive(random(), -c, c);
  }
  writeKeysOnDMC(myVals, waypoint);
}

std::vector<float> geneticBehaviour::cross(std::span<const float> otherKs) {
  numberOfSonsCreated += 1;
  std::vector<float> child(myVals.size());
  for (std::size_t i = 0; i < child.size(); ++i)
    child[i] = BLXalpha_cross(random(), myVals[i], i < otherKs.size() ? otherKs[i] : myVals[i],
                              i < valsAlphas.size() ? valsAlphas[i] : 0.3f);
  return child;
}

void geneticBehaviour::mutate() {
  for (std::size_t i = 0; i < myVals.size(); ++i)
    myVals[i] = BLXalpha_mutation(random(), myVals[i], (i < valsAlphas.size() ? valsAlphas[i] : 0.5f) / 5);
}

void geneticBehaviour::die(bool fullFitness) {
  // A kill passes false and so adds no row to the life record.
  if (fullFitness && GeneticSettings::hasToBeSaved(id)) {
    const float row[2] = {age, fitness()};
    if (geneticFather* f = geneticParent()) f->addDataToDs(row);
  }
  if (!dead_) removeFromScene();
}

}  // namespace drone
