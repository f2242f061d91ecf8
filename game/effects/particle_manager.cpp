#include "game/effects/particle_manager.h"

#include "engine/core/engine.h"

engine::GameObject* ParticleManager::Get() {
  engine::GameObject* prefab = _prefab.get();
  if (!prefab) return nullptr;
  engine::GameObject* chosen = nullptr;
  for (engine::Transform* c : transform()->children()) {
    engine::GameObject* go = c->gameObject();
    if (go != prefab && !go->activeSelf() && !go->destroying()) chosen = go;
  }
  if (!chosen) {
    chosen = engine().scene().Instantiate(*prefab, transform());
    chosen->SetActive(false);
    chosen->set_recycler(this);
    chosen->transform()->set_localPosition(prefab->transform()->localPosition());
    chosen->transform()->set_localRotation(prefab->transform()->localRotation());
    chosen->transform()->set_localScale(prefab->transform()->localScale());
  }
  chosen->SetActive(true);
  return chosen;
}

void ParticleManager::HideAll() {
  for (engine::Transform* c : transform()->children())
    if (engine::GameObject* go = c->gameObject(); go != _prefab.get() && go->activeSelf()) go->ReturnToPool();
}

void ParticleManager::DestroyAll() {
  for (engine::Transform* c : transform()->children())
    if (engine::GameObject* go = c->gameObject(); go != _prefab.get()) {
      go->set_recycler(nullptr);  // gone for good
      engine().scene().Destroy(go);
    }
}

void ParticleManager::OnDestroy() {
  for (engine::Transform* c : transform()->children())
    if (c->gameObject()->recycler() == this) c->gameObject()->set_recycler(nullptr);
}
