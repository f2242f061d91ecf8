/*
 * Routes each log line to the console, an optional rotating file and the registered listeners.
 * Write and ServiceReport both end in WriteLine and differ there only in the console test. One
 * LogState holds the sinks, the threshold and the listener table under a single mutex. That mutex
 * is not recursive, so nothing that runs while it is held may call back into Log. LogCapture is an
 * ordinary listener that stores what it is sent.
 */
#include "engine/core/log.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <vector>

#include "engine/core/private_folder.h"

namespace engine {

namespace {

// The process log; the one piece of logging state shared by every engine instance.
struct LogState {
  std::mutex mutex;
  std::shared_ptr<spdlog::logger> console;
  std::shared_ptr<spdlog::logger> file;
  std::map<int, Log::Listener> listeners;
  // Ids only count up, so the id of a removed listener is not handed to a later one.
  int nextId = 1;
  LogLevel consoleLevel = LogLevel::Warning;

  LogState() {
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    console = std::make_shared<spdlog::logger>("tidefire", sink);
    console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    // WriteLine applies consoleLevel itself, so the logger must pass every level; spdlog's default
    // of info would drop debug lines.
    console->set_level(spdlog::level::trace);
  }
};

LogState& State() {
  // Built on first use with thread-safe initialisation, so code that logs during static start-up
  // finds it ready.
  static LogState state;
  return state;
}

spdlog::level::level_enum ToSpd(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
    case LogLevel::Off: return spdlog::level::off;
  }
  return spdlog::level::info;
}

std::string Demangle(const char* name) {
  int status = 0;
  // The result is allocated with malloc, hence the free below, which also accepts the null of a
  // failed call; the raw name is used then.
  char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string out = (status == 0 && d) ? d : name;
  std::free(d);
  return out;
}

void WriteLine(LogLevel level, std::string_view line, bool serviceReport) {
  LogState& s = State();
  std::vector<Log::Listener> listeners;
  {
    std::lock_guard lock(s.mutex);
    // Levels compare by enum order: with the threshold at Warning (2), Info (1) stays off the
    // console and Error (3) is shown. A service report's own level does not count here, so even an
    // Error needs the Debug threshold.
    const bool toConsole = serviceReport ? s.consoleLevel == LogLevel::Debug
                                         : level >= s.consoleLevel && s.consoleLevel != LogLevel::Off;
    // The line goes in as an argument, so braces inside it are printed and not parsed as a format.
    if (toConsole) s.console->log(ToSpd(level), "{}", line);
    if (s.file) s.file->log(ToSpd(level), "{}", line);
    // Copied under the lock but called after its release, so a listener can add or remove
    // listeners without deadlock.
    for (auto& [id, l] : s.listeners) listeners.push_back(l);
  }
  for (auto& l : listeners) l(level, line);
}

}  // namespace

void Log::Write(LogLevel level, std::string_view line) { WriteLine(level, line, false); }

void Log::ServiceReport(LogLevel level, std::string_view line) { WriteLine(level, line, true); }

void Log::Exception(const std::exception& e) { Error("{}: {}", Demangle(typeid(e).name()), e.what()); }

void Log::Exception(const std::exception_ptr& e) {
  // Rethrowing is the way to reach the stored exception's type. `e` must not be null, since
  // rethrowing a null pointer is undefined.
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    Exception(ex);
  } catch (...) {
    Error("unknown exception");
  }
}

void Log::SetConsoleLevel(LogLevel level) {
  std::lock_guard lock(State().mutex);
  State().consoleLevel = level;
}

namespace {

// Makes sure `path` is a regular file of ours before the sink opens it: created 0600 when missing,
// never through a symbolic link. Throws with the reason.
void PrepareLogFile(const std::string& path) {
  // Without O_TRUNC an existing log keeps its lines. O_NOFOLLOW makes the open fail with ELOOP
  // when the last part of the path is a link.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    throw spdlog::spdlog_ex(errno == ELOOP ? std::string("it is a symbolic link") : std::strerror(errno));
  }
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // The mode given to open applies only to a new file and is cut by the umask; this also narrows a
  // file that already existed.
  if (regular) ::fchmod(fd, 0600);
  ::close(fd);
  if (!regular) throw spdlog::spdlog_ex("not a regular file");
}

// After the sink has opened `path`: the stream must be the file that the name now names, not
// something swapped in since it was prepared.
void CheckOpenedLogFile(const std::string& path, std::FILE* stream) {
  struct stat opened {}, named {};
  // lstat does not follow a link, so one put in place of the name shows up as a link. Inode and
  // device are compared together because inode numbers repeat across devices.
  if (::fstat(::fileno(stream), &opened) != 0 || ::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
      opened.st_ino != named.st_ino || opened.st_dev != named.st_dev)
    throw spdlog::spdlog_ex("the file changed while it was being opened");
}

}  // namespace

bool Log::SetFile(const std::filesystem::path& path, std::string* error) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // The old file is dropped first, so every failure below leaves file logging off.
  s.file.reset();
  if (path.empty()) return true;
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::string folderError;
  if (path.has_parent_path() && !MakePrivateFolders(path.parent_path(), folderError)) return fail(folderError);
  try {
    spdlog::file_event_handlers events;
    events.before_open = [](const spdlog::filename_t& name) { PrepareLogFile(name); };
    // The sink calls both handlers when it opens the log, which includes the fresh file after a
    // rotation.
    events.after_open = [](const spdlog::filename_t& name, std::FILE* stream) { CheckOpenedLogFile(name, stream); };
    // The false means an existing log is continued at start, not rotated.
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path.string(), kLogFileBytes, kLogFileCopies,
                                                                       false, events);
    s.file = std::make_shared<spdlog::logger>("tidefire-file", sink);
  } catch (const spdlog::spdlog_ex& e) {
    return fail(e.what());
  }
  s.file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
  s.file->set_level(spdlog::level::trace);
  // Debug lines may stay buffered until a line of info or above flushes them.
  s.file->flush_on(spdlog::level::info);
  return true;
}

int Log::AddListener(Listener listener) {
  std::lock_guard lock(State().mutex);
  int id = State().nextId++;
  State().listeners[id] = std::move(listener);
  return id;
}

void Log::RemoveListener(int id) {
  std::lock_guard lock(State().mutex);
  State().listeners.erase(id);
}

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Off: return "off";
  }
  return "info";
}

bool Log::ParseLevel(std::string_view text, LogLevel& out) {
  // Matching goes through LevelName, so the two cannot drift apart. It is case-sensitive:
  // "warning" parses, "Warning" does not, and `out` is then left untouched.
  for (LogLevel l : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Off})
    if (text == LevelName(l)) {
      out = l;
      return true;
    }
  return false;
}

LogCapture::LogCapture()
    : id_(Log::AddListener([this](LogLevel l, std::string_view t) { lines_.push_back({l, std::string(t)}); })) {}

// The listener holds `this`, so it must be removed before the captured lines go.
LogCapture::~LogCapture() { Log::RemoveListener(id_); }

bool LogCapture::Contains(std::string_view fragment) const {
  for (auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  for (auto& l : lines_)
    if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
  return false;
}

int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (auto& l : lines_) n += l.level == level ? 1 : 0;
  return n;
}

}  // namespace engine
