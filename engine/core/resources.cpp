/*
 * Finds templates and typed assets by path, turning to the type's loader when an asset is not held
 * yet and keeping what it makes.
 */
#include "engine/core/resources.h"

#include "engine/core/log.h"

namespace engine {

void Resources::Missing(const std::string& path) {
  // The set is shared by templates and assets of every type, so a path missing as both is logged
  // once.
  if (reportedMissing_.insert(path).second) Log::Warning("[Resources.Load] nothing at \"{}\"", path);
}

GameObject* Resources::LoadTemplate(const std::string& path) {
  auto it = templates_.find(path);
  GameObject* t = it == templates_.end() ? nullptr : it->second.get();
  if (!t) Missing(path);
  return t;
}

std::shared_ptr<void> Resources::LoadAny(const std::type_info& type, const std::string& path) {
  std::string key = Key(type, path);
  if (auto it = assets_.find(key); it != assets_.end()) return it->second;
  if (auto l = loaders_.find(std::type_index(type)); l != loaders_.end()) {
    // A null result is not kept, so the next Load of that path calls the loader again.
    if (std::shared_ptr<void> made = l->second(path)) {
      assets_[key] = made;
      return made;
    }
  }
  Missing(path);
  return nullptr;
}

}  // namespace engine
