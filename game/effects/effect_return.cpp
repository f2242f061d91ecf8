#include "game/effects/effect_return.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

void EffectReturn::OnEnable() {
  _age = 0;
  if (!_gathered.value) {
    gameObject()->GetComponentsInChildren<engine::ParticleSystem>(_systems.value, true);
    _gathered.value = true;
  }
}

void EffectReturn::Update() {
  _age += engine().time().deltaTime();
  if (_age < minimumLifetime) return;
  bool alive = false;
  for (engine::ParticleSystem* ps : _systems.value)
    if (ps->isActiveAndEnabled() && ps->IsAlive()) alive = true;
  if (!alive || _age >= maximumLifetime) gameObject()->ReturnToPool();
}
