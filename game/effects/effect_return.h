#pragma once
// On an effect template: hands its object back to its pool once the effect has played out (hidden:
// a ParticleManager or an EffectPools pool hands it out again). The effect has played out
// when `minimumLifetime` seconds of game time have passed since it was shown and no particle
// system below it is playing or still has particles. An effect that is never hidden would make
// its pool grow by one copy for every effect shown.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/particle_system.h"

class EffectReturn : public engine::ComponentBase<EffectReturn> {
 public:
  float minimumLifetime = 0.1f;
  // A bound in case a looping system never ends (seconds of game time).
  float maximumLifetime = 4.0f;

  void OnEnable() override;
  void Update() override;

 private:
  // The particle systems below the effect, gathered at the first showing of each copy (the
  // effect's subtree never changes). A copy starts ungathered with room for kReserved systems, or
  // for as many as its original had, so that the gathering, in play, allocates nothing: copies are
  // made when their pool is filled, ahead of play.
  struct Systems {
    static constexpr std::size_t kReserved = 8;
    std::vector<engine::ParticleSystem*> list;
    bool gathered = false;
    Systems() = default;
    Systems(const Systems& original) { list.reserve(std::max(kReserved, original.list.size())); }
    Systems& operator=(const Systems&) { return *this; }
  };

  float _age = 0;
  Systems _systems;
};
