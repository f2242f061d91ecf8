/*
 * Maps linear progress to eased progress with one closed formula per curve and no state; progress
 * is clamped first, so a caller that runs past the end gets the curve's end value.
 */
#include "engine/tween/easing.h"

#include <cmath>

namespace engine {

namespace {
// Sets the overshoot: InBack dips to about -0.1 near t = 0.42 before rising, and OutBack mirrors
// that above 1.
constexpr float kBack = 1.70158f;

// Four parabola arcs that meet at 1; the later three have their low points at 0.75, 0.9375 and
// 0.984375.
float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
}  // namespace

float EaseValue(Ease ease, float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::Default:
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      float s = 1 - t;
      return 1 - s * s * s;
    }
    case Ease::OutQuint: {
      float s = 1 - t;
      return 1 - s * s * s * s * s;
    }
    case Ease::InBack:
      return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      float s = t - 1;
      return 1 + (kBack + 1) * s * s * s + kBack * s * s;
    }
    case Ease::InCirc:
      return 1 - std::sqrt(1 - t * t);
    case Ease::OutBounce:
      return OutBounce(t);
  }
  return t;
}

}  // namespace engine
