/*
 * Holds one shake strength that requests can raise and passing time lowers to zero.
 */
#include "game/effects/shake_requests.h"

#include <algorithm>
#include <memory>

ShakeRequests& ShakeRequests::Of(engine::Engine& engine) { return engine.GetOrMake<ShakeRequests>(); }

void ShakeRequests::Add(float strength) { strength_ = std::max(strength_, std::clamp(strength, 0.0f, 1.0f)); }

float ShakeRequests::Advance(float unscaledSeconds) {
  // From 1.0, a step of 0.1 s leaves 0.78.
  strength_ = std::max(0.0f, strength_ - kFadePerSecond * std::max(0.0f, unscaledSeconds));
  return strength_;
}
