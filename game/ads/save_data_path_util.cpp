/*
 * Joins a relative path onto the storage's data folder; by std::filesystem's rules, a
 * `relativePath` that is itself absolute replaces the folder.
 */
#include "game/ads/save_data_path_util.h"

#include <filesystem>

#include "engine/core/storage.h"

namespace Tessel {

std::string SaveDataPathUtil::GetFolderPath(const engine::Storage& storage) { return storage.dataPath().string(); }

std::string SaveDataPathUtil::MakeFullPath(const engine::Storage& storage, std::string_view relativePath) {
  return (std::filesystem::path(GetFolderPath(storage)) / std::filesystem::path(relativePath)).string();
}

}  // namespace Tessel
