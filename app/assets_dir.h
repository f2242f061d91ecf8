#pragma once
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace app {

// The content folder: $TIDEFIRE_ASSETS when set; else, for an installed program
// (<prefix>/bin/tidefire), <prefix>/share/tidefire/assets; else the source tree's assets/ this
// build came from.
inline std::filesystem::path AssetsDir() {
  if (const char* env = std::getenv("TIDEFIRE_ASSETS"); env && *env) return env;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path installed = exe.parent_path().parent_path() / "share" / "tidefire" / "assets";
    if (std::filesystem::is_directory(installed / "levels", ec)) return installed;
  }
  return TIDEFIRE_SOURCE_ASSETS;
}

}  // namespace app
