#pragma once
// Where the library's small files go: the application's persistent data folder (the engine's
// storage folder).
#include <string>
#include <string_view>

namespace Tessel {

class SaveDataPathUtil {
 public:
  // The data folder joined with `relativePath`.
  static std::string MakeFullPath(std::string_view relativePath);
  static std::string GetFolderPath();
};

}  // namespace Tessel
