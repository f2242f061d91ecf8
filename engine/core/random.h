#pragma once
// The shared random generator. Seeded once (from --seed, or from the clock) so runs can repeat.
#include <cstdint>
#include <random>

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
  std::mt19937& generator() { return gen_; }

 private:
  std::mt19937 gen_;
};

}  // namespace engine
