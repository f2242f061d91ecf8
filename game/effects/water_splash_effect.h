#pragma once
// On the water's trigger volume: a splash wherever something falls into the water, once the level
// is running; a fighter's fall also shakes the view, anything else makes a splash sound.
#include "engine/core/component.h"
#include "engine/physics/collision.h"
#include "game/effects/particle_manager.h"
#include "game/level/i_start_level.h"

class WaterSplashEffect : public engine::ComponentBase<WaterSplashEffect>,
                          public engine::CollisionListener,
                          public IStartLevel {
 private:
  engine::Ref<ParticleManager> _particle;

 public:
  // The pool of splashes it shows.
  void Setup(ParticleManager* splashes) { _particle = splashes; }
  // Hides every splash and keeps kWarmSplashes hidden copies ready for the level.
  void StartLevel() override {
    if (!_particle) return;
    _particle->HideAll();
    _particle->Warm(kWarmSplashes);
  }
  // More than ever splash at once (about 38 over 1,000 levels of autoplay), so a long run makes none.
  static constexpr int kWarmSplashes = 48;
  void OnTriggerEnter(engine::Collider& other) override;
};
