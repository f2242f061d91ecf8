#pragma once
// Crash-safe, owner-only replacement of a small file (settings, records).
//
// The new content goes to a temporary file beside the target, created exclusively (never an
// existing file, never through a link) with mode 0600; it is flushed to the disk and renamed over
// the target, and the folder is flushed so the rename holds. A reader sees the old content or the
// new, never a mix; a failure at any point leaves the old file as it was and removes the temporary
// file. Missing folders are created (0700).
#include <filesystem>
#include <string_view>

namespace engine {

// Throws std::runtime_error naming the file and the reason on failure.
void WritePrivateFileAtomic(const std::filesystem::path& path, std::string_view bytes);

}  // namespace engine
