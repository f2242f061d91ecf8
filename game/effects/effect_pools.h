#pragma once
// Pools for the effects that code shows from a template (blood, bullet hits, explosions). The
// copies of a template live under the container the caller names (or under one root object of the
// scene); Play hands out a hidden copy of that template under that container, or makes one when
// none is free, places it and shows it, and the copy's EffectReturn hides it again once it has
// played out. So the copies of a template number at most the effects of it alive at once, however
// many are shown, and a steady game allocates none. One per engine (EffectPools::Of).
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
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
  // Copies kept in all pools, shown or hidden.
  int copies() const;

 private:
  struct Entry {
    engine::Ref<engine::GameObject> tmpl;
    engine::Ref<engine::Transform> parent;
    std::vector<engine::Ref<engine::GameObject>> copies;
  };
  Entry& EntryFor(engine::GameObject& tmpl, engine::Transform* parent);

  engine::Engine& engine_;
  engine::Ref<engine::GameObject> root_;
  std::vector<Entry> entries_;
};
