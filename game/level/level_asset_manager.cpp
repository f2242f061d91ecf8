/*
 * Turns the chosen set name into an entry, the entry into a root object, and the root's children
 * into templates by index. SetConstants must supply at least one entry before the other steps run,
 * since looking up an entry in an empty list throws.
 */
#include "game/level/level_asset_manager.h"

#include <stdexcept>

#include "game/data/data.h"

const LevelAssetManager::Constant& LevelAssetManager::GetConstant() const {
  if (_constants.empty()) throw std::logic_error("LevelAssetManager has no level set");
  for (const auto& c : _constants)
    if (c.名前 == _constantName) return c;
  return _constants.front();
}

engine::GameObject* LevelAssetManager::GetRoot() const {
  const Constant& c = GetConstant();
  if (c.ルート名.empty()) return gameObject();
  for (engine::Transform* child : transform()->children())
    if (child->gameObject()->name() == c.ルート名) return child->gameObject();
  // A named root that does not exist gives null, which callers treat as a set with no levels.
  return nullptr;
}

int LevelAssetManager::GetMaxLevel() const {
  engine::GameObject* root = GetRoot();
  return root ? root->transform()->childCount() : 0;
}

engine::GameObject* LevelAssetManager::GetLevelPrefab(int levelIndex) const {
  engine::GameObject* root = GetRoot();
  if (!root || root->transform()->childCount() == 0) return nullptr;
  // With five templates, index 4 gives the last one, while 5 and -1 both give template 0.
  int index = levelIndex >= 0 && levelIndex < GetMaxLevel() ? levelIndex : 0;
  return root->transform()->GetChild(index)->gameObject();
}

void LevelAssetManager::ShowOnlyRoot(engine::GameObject* root) {
  for (engine::Transform* child : transform()->children()) child->gameObject()->SetActive(child->gameObject() == root);
}

void LevelAssetManager::Initialize() {
  engine::GameObject* root = GetRoot();
  if (!root) return;
  // When the root is this object, its children are templates rather than set roots, so there are
  // no other sets to hide.
  if (root != gameObject()) ShowOnlyRoot(root);
  for (engine::Transform* t : root->transform()->children()) t->gameObject()->SetActive(false);
}

void LevelAssetManager::StartGame(const Data& data) {
  // The first flag wins if both are set; with neither, the name stays as it was. The override
  // comes last and so beats both.
  if (data.user.testKetch83Default)
    _constantName = "Ketch83";
  else if (data.user.testKetch83Sort)
    _constantName = "Ketch83_Sort";
  if (!_overrideConstantName.empty()) _constantName = _overrideConstantName;
  engine::GameObject* root = GetRoot();
  if (root && root != gameObject()) ShowOnlyRoot(root);
  gameObject()->set_name("LevelAssetManager_" + _constantName);
}
