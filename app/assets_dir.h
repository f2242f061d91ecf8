#pragma once
#include <cstdlib>
#include <filesystem>

namespace app {

// The content folder: $TIDEFIRE_ASSETS when set, else the source tree's assets/ this build came from.
inline std::filesystem::path AssetsDir() {
  if (const char* env = std::getenv("TIDEFIRE_ASSETS"); env && *env) return env;
  return TIDEFIRE_SOURCE_ASSETS;
}

}  // namespace app
