#include "game/drone/noise.h"

#include <cmath>

#include "engine/core/engine.h"

namespace drone {

float gaussianFloat(engine::Random& random) {
  float u = 0, s = 0;
  // s = 0 would give 0 / 0; it is drawn again like any point outside the unit circle.
  do {
    u = 2 * random.value() - 1;
    float v = 2 * random.value() - 1;
    s = u * u + v * v;
  } while (s >= 1 || s == 0);
  return u * std::sqrt(-2 * std::log(s) / s);
}

float deviateToUnitRange(float g) { return (g >= -3 && g <= 3) ? (g + 3) / 6 - 0.5f : 0.0f; }

float gaussianFloatBetween1_1(engine::Random& random) { return deviateToUnitRange(gaussianFloat(random)); }

float noiseAdder::getNoise(float val) {
  head_ = head_ == 0 ? maxNr - 1 : head_ - 1;
  history_[static_cast<size_t>(head_)] = val;
  history_[static_cast<size_t>(head_ + maxNr)] = val;
  if (filled < maxNr) ++filled;
  float sum = 0;
  const float* w = history_.data() + head_;
  for (int k = 0; k < filled; ++k) sum += w[k];
  float mean = sum / static_cast<float>(filled);
  float d = val - mean;
  sigma = d * d;
  if (sigma > 2) sigma = 2;
  if (sigma == 0) return val;  // no draw needed: the noise would be exactly 0
  engine::Random& random = random_ ? *random_ : engine::Engine::Current().random();
  return val + sigma * gaussianFloatBetween1_1(random) * 0.1f;
}

}  // namespace drone
