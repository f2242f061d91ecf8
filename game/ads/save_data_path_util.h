#pragma once
// Where the library's small files go: the application's persistent data folder (the engine's
// storage folder).
#include <string>
#include <string_view>

namespace engine {
class Storage;
}

namespace Tessel {

class SaveDataPathUtil {
 public:
  // The data folder of `storage` joined with `relativePath`.
  static std::string MakeFullPath(const engine::Storage& storage, std::string_view relativePath);
  static std::string GetFolderPath(const engine::Storage& storage);
};

}  // namespace Tessel
