#pragma once
// The genetic tuner's gene operators. Genes live in [0, 1]: crossover and mutation widen the range
// around their parent genes at random and confine the child to [0, 1].
#include "engine/core/random.h"

namespace drone {

// Uniform in [lo, hi], both ends included; lo when hi <= lo.
float uniformInclusive(engine::Random& random, float lo, float hi);

// A child gene between A and B, widened on each side by a random amount of at most
// (max - min) * rangeM, confined to [0, 1].
float BLXalpha_cross(engine::Random& random, float A, float B, float rangeM = 0.3f);
// A gene moved by at most A * alpha either way, confined to [0, 1].
float BLXalpha_mutation(engine::Random& random, float A, float alpha = 0.5f);

}  // namespace drone
