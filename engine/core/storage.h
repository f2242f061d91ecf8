#pragma once
// The private storage folder and file helpers. Paths given to it are relative to the folder.
//
// Everything this creates is private to the user whatever the process umask: folders 0700, files
// 0600. Writes never follow a link planted where a temporary file or a folder would go.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// A file or folder of the storage that cannot be created, read or written. what() is one line
// naming the path and the reason.
class StorageError : public std::runtime_error {
 public:
  StorageError(const std::filesystem::path& path, const std::string& reason)
      : std::runtime_error(path.string() + ": " + reason), path_(path), reason_(reason) {}
  const std::filesystem::path& path() const { return path_; }
  const std::string& reason() const { return reason_; }

 private:
  std::filesystem::path path_;
  std::string reason_;
};

// What reading a whole file found.
struct FileRead {
  enum class Status {
    Ok,          // `bytes` holds the content
    Missing,     // nothing at the path
    Denied,      // the file exists but may not be read (permissions)
    NotAFile,    // a folder or another kind of entry stands at the path
    TooLarge,    // larger than the reader's bound; nothing was read
    Failed,      // any other error while opening or reading
  };
  Status status = Status::Missing;
  std::string bytes;
  std::string reason;  // for anything but Ok: a short text ("permission denied", "a folder", ...)

  bool ok() const { return status == Status::Ok; }
};

class Storage {
 public:
  // Files read through the storage are refused above this size unless a caller gives its own bound.
  static constexpr std::uint64_t kDefaultReadLimit = 64ull << 20;

  const std::filesystem::path& dataPath() const { return dataPath_; }
  void set_dataPath(std::filesystem::path p) { dataPath_ = std::move(p); }
  std::filesystem::path FullPath(std::string_view relative) const { return dataPath_ / std::filesystem::path(relative); }

  // A regular file (links followed) stands at the path.
  bool Exists(std::string_view relative) const;
  // Nothing when the file cannot be read whole (see Read for the reason).
  std::optional<std::string> ReadText(std::string_view relative) const;
  // Replaces the file crash-safely: writes a temporary file beside it, flushes it to the disk and
  // renames it over the old one, so a reader sees either the old or the new content, never a mix.
  // Missing folders are created. Throws StorageError on failure; the old file is then intact.
  void WriteTextAtomic(std::string_view relative, std::string_view text) const;
  void Delete(std::string_view relative) const;

  // The size is checked before anything is read: a file larger than `limit`, a folder or a device
  // is refused without reading it.
  static FileRead Read(const std::filesystem::path& path, std::uint64_t limit = kDefaultReadLimit);
  // The temporary file is created exclusively (a link or file already at its name is never
  // opened), with mode 0600, beside the target.
  static void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);
  // Creates every missing folder of `dir` with mode 0700. Throws StorageError naming the first
  // folder that cannot be created (or that stands as something other than a folder).
  static void CreateFolders(const std::filesystem::path& dir);

 private:
  std::filesystem::path dataPath_ = ".";
};

}  // namespace engine
