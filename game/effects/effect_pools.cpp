#include "game/effects/effect_pools.h"

#include <memory>

#include "engine/core/scene.h"

EffectPools& EffectPools::Of(engine::Engine& engine) {
  if (EffectPools* pools = engine.Get<EffectPools>()) return *pools;
  auto pools = std::make_shared<EffectPools>(engine);
  EffectPools& ref = *pools;
  engine.Provide<EffectPools>(std::move(pools));
  return ref;
}

EffectPools::Entry& EffectPools::EntryFor(engine::GameObject& tmpl, engine::Transform* parent) {
  for (Entry& e : entries_)
    if (e.tmpl.get() == &tmpl && e.parent.get() == parent) return e;
  // Pools whose template or container is gone (a level or a scene torn down) are dropped.
  std::erase_if(entries_, [](const Entry& e) { return !e.tmpl || !e.parent; });
  entries_.push_back({engine::Ref<engine::GameObject>(&tmpl), engine::Ref<engine::Transform>(parent), {}});
  return entries_.back();
}

engine::GameObject* EffectPools::Play(engine::GameObject& tmpl, engine::Vector3 position, engine::Quaternion rotation,
                                      engine::Transform* parent) {
  engine::Scene& scene = engine_.scene();
  if (!parent) {
    if (!root_) root_ = scene.CreateGameObject("EffectPools");
    parent = root_->transform();
  }
  Entry& entry = EntryFor(tmpl, parent);
  engine::GameObject* chosen = nullptr;
  for (const engine::Ref<engine::GameObject>& copy : entry.copies)
    if (engine::GameObject* go = copy.get(); go && !go->activeSelf() && !go->destroying()) {
      chosen = go;
      break;
    }
  if (!chosen) {
    std::erase_if(entry.copies, [](const engine::Ref<engine::GameObject>& c) { return !c; });
    chosen = scene.Instantiate(tmpl, position, rotation, parent);
    chosen->SetActive(false);
    entry.copies.emplace_back(chosen);
  }
  // Placed while hidden, so that it starts where it is shown.
  chosen->transform()->SetPositionAndRotation(position, rotation);
  chosen->SetActive(true);
  return chosen;
}

int EffectPools::copies() const {
  int n = 0;
  for (const Entry& e : entries_)
    for (const engine::Ref<engine::GameObject>& c : e.copies)
      if (c) ++n;
  return n;
}
