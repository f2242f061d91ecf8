#pragma once
// The noise draw as the sensors' description states it, one uniform r = (output >> 8) / 2^24 at a
// time and every step written out: the sensors' own draw must give the same values from the same
// generator, and the drone benchmark times the two side by side.
#include <cmath>

#include "engine/core/random.h"

namespace drone::straightforward {

// The polar method's u for the first point inside the unit circle, mapped from [-3, 3] onto
// [-0.5, 0.5] (0 outside that range); the second deviate is discarded.
inline float UnitDeviate(engine::Random& random) {
  float u = 0, s = 0;
  do {
    u = 2 * (static_cast<float>(random.generator()() >> 8) * (1.0f / 16777216.0f)) - 1;
    const float v = 2 * (static_cast<float>(random.generator()() >> 8) * (1.0f / 16777216.0f)) - 1;
    s = u * u + v * v;
  } while (s >= 1 || s == 0);
  const float g = u * std::sqrt(-2 * std::log(s) / s);
  return (g >= -3 && g <= 3) ? (g + 3) / 6 - 0.5f : 0.0f;
}

// One reading's noise added to `val` for the reading's sigma.
inline float AddNoise(float val, float sigma, engine::Random& random) {
  return val + sigma * UnitDeviate(random) * 0.1f;
}

}  // namespace drone::straightforward
