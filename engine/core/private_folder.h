#pragma once
// Folders only their owner can enter.
#include <filesystem>
#include <string>

namespace engine {

// Creates `folder` and any missing parents with mode 0700 whatever the umask; folders that exist
// keep their mode. False, with the reason in `error`, when a part cannot be made or is not a folder.
bool MakePrivateFolders(const std::filesystem::path& folder, std::string& error);

}  // namespace engine
