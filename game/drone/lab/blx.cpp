#include "game/drone/lab/blx.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace drone {

float uniformInclusive(engine::Random& random, float lo, float hi) {
  if (!(hi > lo)) return lo;
  return random.Range(lo, std::nextafter(hi, std::numeric_limits<float>::infinity()));
}

float BLXalpha_cross(engine::Random& random, float A, float B, float rangeM) {
  const float lo = std::min(A, B), hi = std::max(A, B);
  const float r = uniformInclusive(random, 0, (hi - lo) * rangeM);
  const float from = std::max(lo - r, 0.0f), to = std::min(hi + r, 1.0f);
  // Both parents above 1 or below 0 (possible only in a random first generation) leave an empty
  // range: the child takes the nearer bound.
  if (from > to) return to < 1 ? from : to;
  return uniformInclusive(random, from, to);
}

float BLXalpha_mutation(engine::Random& random, float A, float alpha) {
  const float r = uniformInclusive(random, 0, std::fabs(A * alpha));
  const float from = std::max(A - r, 0.0f), to = std::min(A + r, 1.0f);
  if (from > to) return to < 1 ? from : to;
  return uniformInclusive(random, from, to);
}

}  // namespace drone
