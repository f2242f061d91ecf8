#include "engine/core/private_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace engine {

bool MakePrivateFolders(const std::filesystem::path& folder, std::string& error) {
  namespace fs = std::filesystem;
  // The missing part of the path, deepest last.
  std::vector<fs::path> missing;
  std::error_code ec;
  for (fs::path p = folder; !p.empty(); p = p.parent_path()) {
    const fs::file_status status = fs::symlink_status(p, ec);
    if (fs::exists(status)) break;
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
      error = std::strerror(errno);
      return false;
    }
    // mkdir honours the umask, which can only take bits away from 0700; set it exactly.
    ::chmod(it->c_str(), 0700);
  }
  if (!fs::is_directory(folder, ec)) {
    error = "not a folder";
    return false;
  }
  return true;
}

}  // namespace engine
