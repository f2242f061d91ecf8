/*
 * Turns elapsed time into eased progress. The public Co functions only pick a curve and a clock
 * for one shared coroutine, which adds up frame deltas and passes the eased value to the callback
 * before it yields.
 */
#include "game/effects/lerp_util.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace {
enum class Curve { Linear, InCubic, OutQuint, OutBack };

float Eased(Curve c, float p) {
  switch (c) {
    case Curve::Linear:
      return p;
    case Curve::InCubic:
      return LerpUtil::InCubic(p);
    case Curve::OutQuint:
      return LerpUtil::OutQuint(p);
    case Curve::OutBack:
      return LerpUtil::OutBack(p);
  }
  return p;
}

engine::Routine CoProgress(float duration, LerpUtil::OnUpdate onUpdate, Curve curve, bool unscaled) {
  co_await engine::RoutineName{"LerpUtil"};
  if (duration <= 0) {
    if (onUpdate) onUpdate(1);
    co_return;
  }
  float t = 0;
  while (t < duration) {
    const engine::Time& time = engine::Engine::Current().time();
    // Time is added before the callback, so the first call already shows progress: a duration of
    // 0.5 with 0.1 s frames starts at p = 0.2.
    t += unscaled ? time.unscaledDeltaTime() : time.deltaTime();
    // The last step can overshoot: t = 0.55 of 0.5 gives 1.1, cut to 1, which every curve maps to
    // 1.
    float p = std::min(t / duration, 1.0f);
    if (onUpdate) onUpdate(Eased(curve, p));
    co_yield nullptr;
  }
}
}  // namespace

float LerpUtil::InCubic(float p) {
  // Rises fast, then slows: p = 0.5 gives 0.875.
  float s = 1 - p;
  return 1 - s * s * s;
}

float LerpUtil::OutQuint(float p) {
  float s = 1 - p;
  return 1 - s * s * s * s * s;
}

float LerpUtil::OutBack(float p) {
  float s = p - 1;
  // At p = 0.5 this is 1 - 0.338 + 0.425 = 1.088, already past the target.
  return 1 + 2.70158f * s * s * s + 1.70158f * s * s;
}

engine::Routine LerpUtil::CoLinear(float duration, OnUpdate onUpdate) {
  return CoProgress(duration, std::move(onUpdate), Curve::Linear, false);
}
engine::Routine LerpUtil::CoInCubic(float duration, OnUpdate onUpdate) {
  return CoProgress(duration, std::move(onUpdate), Curve::InCubic, false);
}
engine::Routine LerpUtil::CoOutQuint(float duration, OnUpdate onUpdate) {
  return CoProgress(duration, std::move(onUpdate), Curve::OutQuint, false);
}
engine::Routine LerpUtil::CoOutBack(float duration, OnUpdate onUpdate, bool unscaleTime) {
  return CoProgress(duration, std::move(onUpdate), Curve::OutBack, unscaleTime);
}
