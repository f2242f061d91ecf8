/*
 * Ages a shown effect every frame and hands its object back once its particles are done or its age
 * reaches the upper bound.
 */
#include "game/effects/effect_return.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

void EffectReturn::OnEnable() {
  _age = 0;
  if (!_systems.gathered) {
    gameObject()->GetComponentsInChildren<engine::ParticleSystem>(_systems.list, true);
    _systems.gathered = true;
  }
}

void EffectReturn::Update() {
  _age += engine().time().deltaTime();
  if (_age < minimumLifetime) return;
  bool alive = false;
  for (engine::ParticleSystem* ps : _systems.list)
    if (ps->isActiveAndEnabled() && ps->IsAlive()) alive = true;
  // With the default limits, a system that loops is cut off at 4 seconds.
  if (!alive || _age >= maximumLifetime) gameObject()->ReturnToPool();
}
