#pragma once
// Reading noise whose size follows how far a value strays from its own recent history: a steady
// signal reads clean, a changing one with noise of at most +-0.1.
#include <array>

#include "engine/core/random.h"
#include "engine/math/vector3.h"

namespace drone {

// A standard normal deviate by the polar method (the second deviate is discarded).
float gaussianFloat(engine::Random& random);
// A deviate mapped from [-3, 3] onto [-0.5, 0.5]; deviates outside that range give 0.
float gaussianFloatBetween1_1(engine::Random& random);
// The mapping used by gaussianFloatBetween1_1 for one deviate.
float deviateToUnitRange(float g);
// val + sigma * gaussianFloatBetween1_1(random) * 0.1: one deviate drawn for every reading, sigma 0
// included, and the same value bit for bit.
float addNoise(float val, float sigma, engine::Random& random);

class noiseAdder {
 public:
  static constexpr int maxNr = 50;

  // No generator yet: every reading draws, so a reading throws std::logic_error. Sensors give
  // theirs the engine's generator when they wake.
  noiseAdder() = default;
  explicit noiseAdder(engine::Random& random) : random_(&random) {}

  // `val` plus noise; feeds the history, and every call takes one fresh deviate from the generator
  // (also when the noise is 0: the first reading, a steady signal), so the shared sequence moves on
  // by one deviate per reading.
  float getNoise(float val);

  float sigma = 1;
  int filled = 0;

 private:
  engine::Random* random_ = nullptr;
  // The window, newest first, is history_[head_ .. head_ + filled): every value is written twice,
  // at its slot and 50 slots later, so that the window is always contiguous.
  std::array<float, 2 * maxNr> history_{};
  int head_ = 0;
  // Sum of the window, kept as values come and go and recounted once per turn of the window.
  double sum_ = 0;
};

class noiseAddVector3 {
 public:
  noiseAddVector3() = default;
  explicit noiseAddVector3(engine::Random& random) : xN(random), yN(random), zN(random) {}
  // Draws x, then y, then z.
  engine::Vector3 getNoise(engine::Vector3 val) {
    float x = xN.getNoise(val.x);
    float y = yN.getNoise(val.y);
    float z = zN.getNoise(val.z);
    return {x, y, z};
  }

  noiseAdder xN, yN, zN;
};

}  // namespace drone
