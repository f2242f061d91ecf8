#pragma once
// The shared random generator. Seeded once (from --seed, or from the clock) so runs can repeat.
#include <cstdint>
#include <random>

#include "engine/core/twister.h"

namespace engine {

class Random {
 public:
  Random() : gen_(0x5eed) {}
  void Seed(std::uint32_t seed) { gen_.seed(seed); }
  // Uniform in [0, 1].
  float value();
  // Uniform float in [min, max].
  float Range(float min, float max);
  // Uniform int in [min, max); min when max <= min.
  int Range(int min, int max);
  // Standard normal deviate.
  float Gaussian();
  // The bits behind every draw: the sequence of std::mt19937 for the same seed.
  Twister32& generator() { return gen_; }

 private:
  Twister32 gen_;
};

}  // namespace engine
