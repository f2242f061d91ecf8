#pragma once
// A general pool of copies of one template, with hooks for new, handed-out and returned copies.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

class PrefabManager : public engine::ComponentBase<PrefabManager> {
 public:
  using Hook = std::function<void(engine::GameObject&)>;

  engine::Ref<engine::GameObject> _prefab;
  Hook onInstantiate;
  Hook onGet;
  Hook onRelease;

  void Initialize();
  // The oldest returned copy, else a new one; active, with onGet run. Nothing without a template.
  engine::GameObject* Get();
  template <class T>
  T* Get() {
    engine::GameObject* go = Get();
    return go ? go->GetComponent<T>() : nullptr;
  }
  // Returns a handed-out copy; a missing or already returned one is ignored.
  void Release(engine::GameObject* item);
  void ReleaseAll();
  void DestroyAll();
  const std::vector<engine::Ref<engine::GameObject>>& items() const { return _items; }
  size_t pooledCount() const { return _pooledItems.size(); }


 private:
  std::vector<engine::Ref<engine::GameObject>> _items;
  std::vector<engine::Ref<engine::GameObject>> _pooledItems;
  bool _initialize = false;
};
