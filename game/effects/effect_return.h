#pragma once
// On an effect template: hands its object back to its pool once the effect has played out (hidden:
// a ParticleManager or an EffectPools pool hands it out again). The effect has played out
// when `minimumLifetime` seconds of game time have passed since it was shown and no particle
// system below it is playing or still has particles. An effect that is never hidden would make
// its pool grow by one copy for every effect shown.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fresh_on_copy.h"
#include "engine/render/particle_system.h"

class EffectReturn : public engine::ComponentBase<EffectReturn> {
 public:
  float minimumLifetime = 0.1f;
  // A bound in case a looping system never ends (seconds of game time).
  float maximumLifetime = 4.0f;

  void OnEnable() override;
  void Update() override;

 private:
  float _age = 0;
  // Gathered at the first showing of each copy; the effect's subtree never changes.
  engine::FreshOnCopy<std::vector<engine::ParticleSystem*>> _systems;
  engine::FreshOnCopy<bool> _gathered;
};
