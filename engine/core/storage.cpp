/*
 * Reads whole files under a size bound and replaces files through a temporary one beside the
 * target. The member calls turn a relative name into a full path under dataPath_, then pass it to
 * the static helpers or the filesystem library. Read reports its outcome in a FileRead, while the
 * writing side throws StorageError. A write keeps a fixed order: folders, temporary file, data,
 * flush, close, rename, and last a flush of the folder.
 */
#include "engine/core/storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

std::string Reason(int error) { return std::strerror(error); }

// Closes a descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports whether the close succeeded.
  bool Close() {
    const int fd = fd_;
    // Cleared before closing, so the destructor will not close the same number again; by then it
    // could belong to another file.
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

}  // namespace

bool Storage::Exists(std::string_view relative) const {
  // The error_code overload does not throw for filesystem errors, so a path that cannot be
  // examined counts as not there.
  std::error_code ec;
  return fs::is_regular_file(FullPath(relative), ec);
}

std::optional<std::string> Storage::ReadText(std::string_view relative) const {
  FileRead r = Read(FullPath(relative));
  if (!r.ok()) return std::nullopt;
  return std::move(r.bytes);
}

void Storage::WriteTextAtomic(std::string_view relative, std::string_view text) const {
  WriteFileAtomic(FullPath(relative), text);
}

void Storage::Delete(std::string_view relative) const {
  std::error_code ec;
  fs::remove(FullPath(relative), ec);
}

FileRead Storage::Read(const fs::path& path, std::uint64_t limit) {
  FileRead r;
  // Non-blocking so that a pipe planted at the path cannot hang the reader; fstat refuses it next.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) {
    const int e = errno;
    r.status = e == ENOENT || e == ENOTDIR ? FileRead::Status::Missing
               : e == EACCES || e == EPERM ? FileRead::Status::Denied
               : e == EISDIR               ? FileRead::Status::NotAFile
                                           : FileRead::Status::Failed;
    r.reason = e == EISDIR ? "a folder, not a file" : Reason(e);
    return r;
  }
  struct stat st {};
  // Asks about the open descriptor, not the path, so the entry checked is the one read even if the
  // path is replaced meanwhile.
  if (::fstat(fd.get(), &st) != 0) {
    r.status = FileRead::Status::Failed;
    r.reason = Reason(errno);
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.status = FileRead::Status::NotAFile;
    r.reason = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
    return r;
  }
  if (static_cast<std::uint64_t>(st.st_size) > limit) {
    r.status = FileRead::Status::TooLarge;
    r.reason = "larger than " + std::to_string(limit) + " bytes (" + std::to_string(st.st_size) + ")";
    return r;
  }
  // The reported size is only a first guess: for 10 bytes, one read can fill the buffer, it grows
  // to 4106, and the next read returns 0 and ends the loop. A reported size of 0 goes straight to
  // the growing step.
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      // The file may have grown since fstat; read on in bounded steps.
      if (bytes.size() >= limit) {
        // The buffer already holds limit bytes, so one more byte tells a file of exactly that size
        // (n is 0) from one that grew past it.
        char probe;
        const ssize_t n = ::read(fd.get(), &probe, 1);
        if (n > 0) {
          r.status = FileRead::Status::TooLarge;
          r.reason = "larger than " + std::to_string(limit) + " bytes";
          return r;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        r.status = FileRead::Status::Failed;
        r.reason = Reason(errno);
        return r;
      }
      bytes.resize(std::min<std::uint64_t>(limit, bytes.size() + 4096));
    }
    const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      r.status = FileRead::Status::Failed;
      r.reason = Reason(errno);
      return r;
    }
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  r.status = FileRead::Status::Ok;
  r.bytes = std::move(bytes);
  return r;
}

void Storage::CreateFolders(const fs::path& dir) {
  fs::path prefix;
  for (const fs::path& part : dir) {
    prefix /= part;
    // For "/a/b/" the parts are "/", "a", "b" and an empty one; only /a and /a/b need a mkdir.
    if (part == "/" || part.empty()) continue;
    if (::mkdir(prefix.c_str(), kFolderMode) == 0) {
      // mkdir's mode is cut by the umask; the folder must be exactly private.
      if (::chmod(prefix.c_str(), kFolderMode) != 0) throw StorageError(prefix, "cannot set its mode: " + Reason(errno));
      continue;
    }
    const int e = errno;
    struct stat st {};
    // mkdir is tried first and EEXIST examined afterwards, so a folder made by another process in
    // the meantime is accepted. A folder already there keeps its mode.
    if (e == EEXIST && ::stat(prefix.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) continue;
      throw StorageError(prefix, "cannot create the folder: a file stands in its place");
    }
    throw StorageError(prefix, "cannot create the folder: " + Reason(e));
  }
}

void Storage::WriteFileAtomic(const fs::path& path, std::string_view bytes) {
  if (path.has_parent_path()) CreateFolders(path.parent_path());
  fs::path tmp = path;
  tmp += ".tmp";
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int raw = ::open(tmp.c_str(), kFlags, kFileMode);
  if (raw < 0 && errno == EEXIST) {
    // Left by a writer that died, or planted: remove the entry itself (a link is not followed)
    // and create afresh; a second entry appearing in between makes the exclusive create fail.
    ::unlink(tmp.c_str());
    raw = ::open(tmp.c_str(), kFlags, kFileMode);
  }
  if (raw < 0) throw StorageError(tmp, "cannot create: " + Reason(errno));
  Descriptor fd(raw);
  auto fail = [&](const fs::path& what, const char* doing) {
    // Closing and unlinking can change errno, so it is saved first. The lambda always throws, so
    // control never returns to its caller.
    const int e = errno;
    fd.Close();
    ::unlink(tmp.c_str());
    throw StorageError(what, std::string(doing) + ": " + Reason(e));
  };
  if (::fchmod(fd.get(), kFileMode) != 0) fail(tmp, "cannot set its mode");
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd.get(), p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(tmp, "cannot write");
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // Must come before the rename; otherwise a crash could leave the final name on a file whose data
  // never reached the disk.
  if (::fsync(fd.get()) != 0) fail(tmp, "cannot flush");
  // Closing can report a late write error, so it is checked while the old file is still in place.
  if (!fd.Close()) {
    const int e = errno;
    ::unlink(tmp.c_str());
    throw StorageError(tmp, "cannot close: " + Reason(e));
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    throw StorageError(path, std::string("cannot replace: ") + (e == EISDIR ? "a folder stands in its place" : Reason(e)));
  }
  // Make the rename itself durable.
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  Descriptor dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The new file is already in place here, so a failure is not thrown: that would suggest the old
  // content is still there.
  if (dfd.get() >= 0) ::fsync(dfd.get());
}

}  // namespace engine
