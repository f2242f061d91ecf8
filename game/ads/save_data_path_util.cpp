#include "game/ads/save_data_path_util.h"

#include <filesystem>

#include "engine/core/engine.h"

namespace Tessel {

std::string SaveDataPathUtil::GetFolderPath() {
  engine::Engine* e = engine::Engine::CurrentOrNull();
  return e ? e->storage().dataPath().string() : std::string(".");
}

std::string SaveDataPathUtil::MakeFullPath(std::string_view relativePath) {
  return (std::filesystem::path(GetFolderPath()) / std::filesystem::path(relativePath)).string();
}

}  // namespace Tessel
