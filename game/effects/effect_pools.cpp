/*
 * Keeps one object pool per pair of template and container, and routes showing and warming through
 * the same lookup, so copies warmed for a pair are the ones later played for it.
 */
#include "game/effects/effect_pools.h"

#include "engine/core/scene.h"

EffectPools& EffectPools::Of(engine::Engine& engine) { return engine.GetOrMake<EffectPools>(engine); }

engine::Transform* EffectPools::Root() {
  if (!root_) root_ = engine_.scene().CreateGameObject("EffectPools");
  return root_->transform();
}

engine::ObjectPool& EffectPools::PoolFor(engine::GameObject& tmpl, engine::Transform* parent) {
  // The default root is filled in before the search, because pools are matched by their actual
  // parent.
  if (!parent) parent = Root();
  for (const auto& pool : pools_)
    if (pool->templateObject() == &tmpl && pool->parent() == parent) return *pool;
  // A pool whose template or container is gone (a level or a scene torn down) is reused.
  for (const auto& pool : pools_)
    if (!pool->templateObject() || !pool->parent()) {
      pool->Setup(engine_.scene(), &tmpl, parent);
      return *pool;
    }
  pools_.push_back(std::make_unique<engine::ObjectPool>());
  pools_.back()->Setup(engine_.scene(), &tmpl, parent);
  return *pools_.back();
}

engine::GameObject* EffectPools::Play(engine::GameObject& tmpl, engine::Vector3 position, engine::Quaternion rotation,
                                      engine::Transform* parent) {
  engine::GameObject* copy = PoolFor(tmpl, parent).Get(position, rotation);
  // The pool may hand back no copy, and the caller then gets null.
  if (copy) copy->SetActive(true);
  return copy;
}

void EffectPools::Warm(engine::GameObject& tmpl, engine::Transform* parent, std::size_t count) {
  PoolFor(tmpl, parent).Warm(count);
}

void EffectPools::WarmOneMore(engine::GameObject& tmpl, engine::Transform* parent, std::size_t most) {
  engine::ObjectPool& pool = PoolFor(tmpl, parent);
  // Warm takes the number that should be waiting, not the number to add: with 2 waiting, asking
  // for 3 makes one more.
  if (pool.copies() < most) pool.Warm(pool.waiting() + 1);
}

int EffectPools::copies() const {
  int n = 0;
  for (const auto& pool : pools_) n += static_cast<int>(pool->copies());
  return n;
}
