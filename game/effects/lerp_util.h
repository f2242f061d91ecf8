#pragma once
// Progress routines: each calls back with an eased progress every frame until `duration` has passed.
// With a duration of 0 or less the callback receives 1 once and the routine ends without waiting a
// frame; otherwise the last call always receives the value for full progress, and the routine ends
// at the step after it.
#include <functional>

#include "engine/core/routine.h"

class LerpUtil {
 public:
  using OnUpdate = std::function<void(float)>;

  // p, scaled time.
  static engine::Routine CoLinear(float duration, OnUpdate onUpdate);
  // 1 - (1 - p)^3, scaled time.
  static engine::Routine CoInCubic(float duration, OnUpdate onUpdate);
  // 1 - (1 - p)^5, scaled time.
  static engine::Routine CoOutQuint(float duration, OnUpdate onUpdate);
  // Overshoots to about 1.1 and settles at 1; unscaled time when `unscaleTime`.
  static engine::Routine CoOutBack(float duration, OnUpdate onUpdate, bool unscaleTime = false);

  // The curves themselves, for progress p in [0, 1].
  static float InCubic(float p);
  static float OutQuint(float p);
  static float OutBack(float p);
};
