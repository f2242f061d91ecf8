#pragma once
// Pools for the effects that code shows from a template (blood, bullet hits, tracers, explosions).
// The copies of a template live under the container the caller names (or under one root object
// of the scene); Play hands out a waiting copy of that template under that container, or makes
// one when none waits, places it and shows it, and the copy's EffectReturn hands it back once it
// has played out (so does destroying it). So the copies of a template number at most the effects
// of it alive at once, however many are shown, and a steady game allocates none. One per engine
// (EffectPools::Of).
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/object_pool.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

class EffectPools {
 public:
  explicit EffectPools(engine::Engine& engine) : engine_(engine) {}
  // The engine's pools (made on first use).
  static EffectPools& Of(engine::Engine& engine);

  // A copy of `tmpl` under `parent` (the pools' own root when null) at `position` facing
  // `rotation`, shown.
  engine::GameObject* Play(engine::GameObject& tmpl, engine::Vector3 position,
                           engine::Quaternion rotation = engine::Quaternion::identity(),
                           engine::Transform* parent = nullptr);
  // Makes hidden copies of `tmpl` under `parent` until `count` wait (brings none to life).
  void Warm(engine::GameObject& tmpl, engine::Transform* parent, std::size_t count);
  // One more hidden copy of `tmpl` under `parent`, while the pool holds fewer than `most` copies
  // (for effects that several sources may show at once, each source adding its own).
  void WarmOneMore(engine::GameObject& tmpl, engine::Transform* parent, std::size_t most);
  // Copies kept in all pools, shown or hidden.
  int copies() const;

 private:
  engine::ObjectPool& PoolFor(engine::GameObject& tmpl, engine::Transform* parent);
  engine::Transform* Root();

  engine::Engine& engine_;
  engine::Ref<engine::GameObject> root_;
  std::vector<std::unique_ptr<engine::ObjectPool>> pools_;
};
