#include "game/effects/shake_requests.h"

#include <algorithm>
#include <memory>

ShakeRequests& ShakeRequests::Of(engine::Engine& engine) {
  if (ShakeRequests* requests = engine.Get<ShakeRequests>()) return *requests;
  auto requests = std::make_shared<ShakeRequests>();
  ShakeRequests& ref = *requests;
  engine.Provide<ShakeRequests>(std::move(requests));
  return ref;
}

void ShakeRequests::Add(float strength) { strength_ = std::max(strength_, std::clamp(strength, 0.0f, 1.0f)); }

float ShakeRequests::Advance(float unscaledSeconds) {
  strength_ = std::max(0.0f, strength_ - kFadePerSecond * std::max(0.0f, unscaledSeconds));
  return strength_;
}
