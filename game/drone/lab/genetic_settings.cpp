/*
 * Tests an id by its remainder, where a modulus of 1 lets every id pass, and scales fitness
 * between fixed bounds.
 */
#include "game/drone/lab/genetic_settings.h"

#include <cmath>

#include "game/drone/drone_settings.h"

namespace drone {

bool GeneticSettings::hasToBeSaved(int id) {
  return std::fmod(static_cast<float>(id), modOfSavedIndividualForEachGeneration) == 0;
}

float GeneticSettings::normalizeFitness(float f) { return droneSettings::normalizeBetween(f, minFitness, maxFitness); }

}  // namespace drone
