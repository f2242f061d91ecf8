#include "game/drone/noise.h"

#include <cmath>
#include <stdexcept>

namespace drone {

namespace {
// A uniform draw in [0, 1) straight from the shared generator.
float Uniform(engine::Random& random) {
  return static_cast<float>(random.generator()() >> 8) * (1.0f / 16777216.0f);
}
}  // namespace

float gaussianFloat(engine::Random& random) {
  float u = 0, s = 0;
  // s = 0 would give 0 / 0; it is drawn again like any point outside the unit circle.
  do {
    u = 2 * Uniform(random) - 1;
    float v = 2 * Uniform(random) - 1;
    s = u * u + v * v;
  } while (s >= 1 || s == 0);
  return u * std::sqrt(-2 * std::log(s) / s);
}

float deviateToUnitRange(float g) { return (g >= -3 && g <= 3) ? (g + 3) / 6 - 0.5f : 0.0f; }

float gaussianFloatBetween1_1(engine::Random& random) { return deviateToUnitRange(gaussianFloat(random)); }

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
  if (sigma == 0) return val;  // no draw needed: the noise would be exactly 0
  if (!random_) throw std::logic_error("noiseAdder: a reading that needs a draw, but no generator was given");
  return val + sigma * gaussianFloatBetween1_1(*random_) * 0.1f;
}

}  // namespace drone
