#include "game/support/spring_animation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Tessel {

SpringAnimation::SpringAnimation(float period, float halfWidth, float initialDisplacement, float centerValue)
    : center(centerValue), value_(centerValue + initialDisplacement) {
  const float omega = 2 * std::numbers::pi_v<float> / period;
  stiffness = omega * omega;
  // On the swing x = A sin(φ), v = ωA cos(φ): the phase of the start point gives its speed.
  const float phaseSine = halfWidth == 0 ? 1.0f : std::clamp(initialDisplacement / halfWidth, -1.0f, 1.0f);
  velocity = omega * halfWidth * std::cos(std::asin(phaseSine));
}

float SpringAnimation::Update(float deltaTime) {
  velocity += (center - value_) * stiffness * deltaTime;
  value_ += velocity * deltaTime;
  return value_;
}

}  // namespace Tessel
