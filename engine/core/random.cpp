/*
 * Puts a fresh standard distribution over the one generator for each draw, so no distribution
 * state carries over and reseeding alone repeats a run.
 */
#include "engine/core/random.h"

namespace engine {

float Random::value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(gen_); }

float Random::Range(float min, float max) {
  if (max <= min) return min;
  return std::uniform_real_distribution<float>(min, max)(gen_);
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // The standard distribution includes both ends, so max - 1 keeps max out: Range(0, 3) gives 0, 1
  // or 2.
  return std::uniform_int_distribution<int>(min, max - 1)(gen_);
}

float Random::Gaussian() { return std::normal_distribution<float>(0.0f, 1.0f)(gen_); }

}  // namespace engine
