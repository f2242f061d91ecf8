#include "engine/core/storage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace engine {

namespace fs = std::filesystem;

bool Storage::Exists(std::string_view relative) const {
  std::error_code ec;
  return fs::is_regular_file(FullPath(relative), ec);
}

std::optional<std::string> Storage::ReadText(std::string_view relative) const {
  std::ifstream in(FullPath(relative), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Storage::WriteTextAtomic(std::string_view relative, std::string_view text) const {
  WriteFileAtomic(FullPath(relative), text);
}

void Storage::Delete(std::string_view relative) const {
  std::error_code ec;
  fs::remove(FullPath(relative), ec);
}

static std::runtime_error WriteError(const fs::path& p, const char* what) {
  return std::runtime_error(std::string(what) + " " + p.string() + ": " + std::strerror(errno));
}

void Storage::WriteFileAtomic(const fs::path& path, std::string_view bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  fs::path tmp = path;
  tmp += ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw WriteError(tmp, "cannot create");
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      auto err = WriteError(tmp, "cannot write");
      ::close(fd);
      ::unlink(tmp.c_str());
      throw err;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) {
    auto err = WriteError(tmp, "cannot flush");
    ::close(fd);
    ::unlink(tmp.c_str());
    throw err;
  }
  ::close(fd);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    auto err = WriteError(path, "cannot replace");
    ::unlink(tmp.c_str());
    throw err;
  }
  // Make the rename itself durable.
  fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace engine
