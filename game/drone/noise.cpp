#include "game/drone/noise.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace drone {

namespace {

// 2r - 1 for one uniform draw r = k / 2^24 in [0, 1), k being the generator output's top 24 bits.
// Worked out as (k - 2^23) / 2^23, which a float holds exactly, so it is the very value that
// 2 * (k / 2^24) - 1 gives in float arithmetic, for one integer conversion and one product.
inline float SignedUniform(engine::Twister32& generator) {
  const auto k = static_cast<std::int32_t>(generator() >> 8);
  return static_cast<float>(k - 8388608) * (1.0f / 8388608.0f);
}

// The point (u, v) of the polar method, drawn again until it lies inside the unit circle (s = 0
// would give 0 / 0 and is drawn again like any point outside). Returns u and s = u² + v².
struct PolarPoint {
  float u, s;
};
inline PolarPoint DrawPolarPoint(engine::Twister32& generator) {
  float u = 0, s = 0;
  do {
    u = SignedUniform(generator);
    const float v = SignedUniform(generator);
    s = u * u + v * v;
  } while (s >= 1 || s == 0);
  return {u, s};
}

inline float Deviate(PolarPoint p) { return p.u * std::sqrt(-2 * std::log(p.s) / p.s); }

}  // namespace

float gaussianFloat(engine::Random& random) { return Deviate(DrawPolarPoint(random.generator())); }

float deviateToUnitRange(float g) { return (g >= -3 && g <= 3) ? (g + 3) / 6 - 0.5f : 0.0f; }

float gaussianFloatBetween1_1(engine::Random& random) { return deviateToUnitRange(gaussianFloat(random)); }

float addNoise(float val, float sigma, engine::Random& random) {
  const PolarPoint p = DrawPolarPoint(random.generator());
  // A sigma of 0 adds a zero, which leaves every value but a negative zero as it is: the deviate's
  // uniforms are taken all the same, its logarithm and root are not needed.
  if (sigma == 0 && !std::signbit(val)) return val;
  return val + sigma * deviateToUnitRange(Deviate(p)) * 0.1f;
}

float noiseAdder::getNoise(float val) {
  head_ = head_ == 0 ? maxNr - 1 : head_ - 1;
  // The slot being written holds the value that leaves the window once it is full.
  if (filled == maxNr) sum_ -= history_[static_cast<size_t>(head_)];
  history_[static_cast<size_t>(head_)] = val;
  history_[static_cast<size_t>(head_ + maxNr)] = val;
  if (filled < maxNr) ++filled;
  sum_ += val;
  if (head_ == 0) {
    double exact = 0;
    for (int k = 0; k < filled; ++k) exact += history_[static_cast<size_t>(k)];
    sum_ = exact;
  }
  const float mean = static_cast<float>(sum_ / filled);
  float d = val - mean;
  sigma = d * d;
  if (sigma > 2) sigma = 2;
  if (!random_) throw std::logic_error("noiseAdder: a reading, but no generator was given");
  return addNoise(val, sigma, *random_);
}

}  // namespace drone
