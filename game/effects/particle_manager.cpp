/*
 * Pools copies of one effect without a list of its own: a child that is inactive, not being
 * destroyed and not the template counts as free. Get activates a free child or a new copy, and
 * Warm adds hidden ones ahead of time. Each copy names this pool as its recycler, and Setup must
 * come first, since Get and Warm do nothing without a template.
 */
#include "game/effects/particle_manager.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"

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
    // Only a new copy gets the template's local placement here; a reused one is not reset, so the
    // caller must place it.
    chosen->transform()->set_localPosition(prefab->transform()->localPosition());
    chosen->transform()->set_localRotation(prefab->transform()->localRotation());
    chosen->transform()->set_localScale(prefab->transform()->localScale());
  }
  chosen->SetActive(true);
  return chosen;
}

void ParticleManager::Warm(int count) {
  engine::GameObject* prefab = _prefab.get();
  if (!prefab) return;
  int hidden = 0;
  for (engine::Transform* c : transform()->children())
    if (engine::GameObject* go = c->gameObject(); go != prefab && !go->activeSelf() && !go->destroying()) ++hidden;
  // Copies already waiting count: with 3 hidden and a count of 5, two are made.
  for (; hidden < count; ++hidden) {
    engine::GameObject* copy = engine().scene().InstantiateHidden(*prefab, transform());
    copy->set_recycler(this);
    copy->transform()->set_localPosition(prefab->transform()->localPosition());
    copy->transform()->set_localRotation(prefab->transform()->localRotation());
    copy->transform()->set_localScale(prefab->transform()->localScale());
  }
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
  // Copies that outlive the pool must not keep a pointer to it.
  for (engine::Transform* c : transform()->children())
    if (c->gameObject()->recycler() == this) c->gameObject()->set_recycler(nullptr);
}
