#pragma once
// A pool of copies of one effect. Its children are the copies (and possibly the template itself);
// hidden copies are reused, and a new copy is made only when none is free. A copy handed back
// (GameObject::ReturnToPool, or destroyed) is hidden and reads as absent through earlier references.
#include "engine/core/component.h"
#include "engine/core/game_object.h"

class ParticleManager : public engine::ComponentBase<ParticleManager>, public engine::Recycler {
 private:
  engine::Ref<engine::GameObject> _prefab;

 public:
  // The template of the effect (kept inactive; copies are made of it).
  void Setup(engine::GameObject* prefab) { _prefab = prefab; }

  // An active copy: the last hidden child (never the template), else a new one. The caller places
  // it; an effect plays when activated. Nothing without a template.
  engine::GameObject* Get();
  // Makes hidden copies until `count` wait, so that play takes from them (brings none to life).
  void Warm(int count);
  void HideAll();
  void DestroyAll();

  // A returned copy stays a hidden child until Get hands it out again.
  void Recycle(engine::GameObject&) override {}
  // Its copies outlive it as plain objects.
  void OnDestroy() override;
  void Forget(engine::GameObject&) override {}

};
