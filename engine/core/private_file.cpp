/*
 * Replaces a file by writing a temporary one, flushing it and renaming it over the target. Each
 * step that fails before the rename throws, and the TemporaryFile destructor then cleans up.
 */
#include "engine/core/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

std::runtime_error Failure(const fs::path& p, const char* what, int error) {
  return std::runtime_error(std::string(what) + " " + p.string() + ": " + std::strerror(error));
}

// Closes and removes the temporary file unless released.
class TemporaryFile {
 public:
  TemporaryFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  int Close() {
    const int r = ::close(fd_);
    // Cleared even when close fails, so the destructor does not close the same number again.
    fd_ = -1;
    return r;
  }
  void Release() { path_.clear(); }

 private:
  int fd_;
  std::string path_;
};

}  // namespace

void WritePrivateFileAtomic(const fs::path& path, std::string_view bytes) {
  // A bare file name has no parent, and "." gives the later flush a folder to open.
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) throw std::runtime_error("cannot create the folder " + dir.string() + ": " + ec.message());
    fs::permissions(dir, fs::perms::owner_all, ec);
  }
  // mkostemp creates the file exclusively with mode 0600 under a fresh name.
  std::string pattern = path.string() + ".tmp-XXXXXX";
  // The chosen name is written back into `pattern`. Being beside the target keeps both on one
  // filesystem, as rename needs.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) throw Failure(pattern, "cannot create", errno);
  TemporaryFile tmp(fd, pattern);
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // A write may take only part: of 10 bytes it may accept 6, and the loop goes on with 4.
    const ssize_t n = ::write(tmp.fd(), p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Failure(tmp.path(), "cannot write", errno);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // Must precede the rename, or a crash could leave the target's name on incomplete content.
  if (::fsync(tmp.fd()) != 0) throw Failure(tmp.path(), "cannot flush", errno);
  if (tmp.Close() != 0) throw Failure(tmp.path(), "cannot close", errno);
  // rename replaces a link at the target itself, never what it points to.
  if (::rename(tmp.path().c_str(), path.c_str()) != 0) throw Failure(path, "cannot replace", errno);
  // The temporary name is gone after the rename, so there is nothing left to unlink.
  tmp.Release();
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace engine
