/*
 * Counts scaled game time, so slow motion also stretches an effect's life.
 */
#include "game/combat/blood_effect.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"

void TimedDestroy::Update() {
  _age += engine().time().deltaTime();
  if (_age >= lifetime) engine().scene().Destroy(gameObject());
}
