#pragma once
// The private storage folder and file helpers. Paths given to it are relative to the folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Storage {
 public:
  const std::filesystem::path& dataPath() const { return dataPath_; }
  void set_dataPath(std::filesystem::path p) { dataPath_ = std::move(p); }
  std::filesystem::path FullPath(std::string_view relative) const { return dataPath_ / std::filesystem::path(relative); }

  bool Exists(std::string_view relative) const;
  std::optional<std::string> ReadText(std::string_view relative) const;
  // Replaces the file crash-safely: writes a temporary file beside it, flushes it to the disk and
  // renames it over the old one, so a reader sees either the old or the new content, never a mix.
  // Missing folders are created. Throws std::runtime_error on failure; the old file is then intact.
  void WriteTextAtomic(std::string_view relative, std::string_view text) const;
  void Delete(std::string_view relative) const;

  static void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

 private:
  std::filesystem::path dataPath_ = ".";
};

}  // namespace engine
