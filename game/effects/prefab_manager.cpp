/*
 * Moves copies of one template between two lists, handed out and waiting. Get takes the front of
 * the waiting list and Release adds at the back, so reuse is first in, first out.
 */
#include "game/effects/prefab_manager.h"

#include <algorithm>

#include "engine/core/engine.h"

void PrefabManager::Initialize() {
  if (_initialize) return;
  _initialize = true;
  if (engine::GameObject* p = _prefab.get(); p && p->transform()->parent()) p->SetActive(false);
  _pooledItems.clear();
}

engine::GameObject* PrefabManager::Get() {
  Initialize();
  engine::GameObject* prefab = _prefab.get();
  if (!prefab) return nullptr;
  engine::GameObject* item = nullptr;
  // References to objects that are gone read as null and are dropped until a live one turns up.
  while (!_pooledItems.empty() && !item) {
    item = _pooledItems.front().get();
    _pooledItems.erase(_pooledItems.begin());
  }
  if (!item) {
    item = engine().scene().Instantiate(*prefab, transform());
    item->SetActive(false);
    item->transform()->set_localPosition(engine::Vector3::zero());
    item->transform()->set_localScale(engine::Vector3::one());
    item->transform()->set_rotation(engine::Quaternion::identity());
    // Runs once per copy while it is still inactive; onGet runs after activation, on every
    // handout.
    if (onInstantiate) onInstantiate(*item);
  }
  item->SetActive(true);
  if (onGet) onGet(*item);
  _items.emplace_back(item);
  return item;
}

void PrefabManager::Release(engine::GameObject* item) {
  Initialize();
  if (!item) return;
  // A second release would list the copy twice and hand it to two users.
  for (const auto& p : _pooledItems)
    if (p.get() == item) return;
  item->SetActive(false);
  if (onRelease) onRelease(*item);
  _pooledItems.emplace_back(item);
  _items.erase(std::remove_if(_items.begin(), _items.end(), [item](const auto& r) { return r.get() == item; }),
               _items.end());
}

void PrefabManager::ReleaseAll() {
  Initialize();
  while (!_items.empty()) {
    engine::GameObject* first = _items.front().get();
    if (!first) {
      // Release ignores null without shrinking the list, so the loop would never end if dead
      // references stayed.
      _items.erase(_items.begin());
      continue;
    }
    Release(first);
  }
}

void PrefabManager::DestroyAll() {
  Initialize();
  for (engine::Transform* c : transform()->children())
    if (c->gameObject() != _prefab.get()) engine().scene().Destroy(c->gameObject());
  _items.clear();
  _pooledItems.clear();
}

