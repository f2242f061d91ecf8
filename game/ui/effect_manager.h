#pragma once
// Entry point the game screen uses to present a reward.
// (Stand-in: initialisation only; the reward windows come with the screens.)
#include "engine/core/component.h"

class EffectManager : public engine::ComponentBase<EffectManager> {
 public:
  void Initialize() {}
};
