#pragma once
// The engine log: debug, information, warning and error lines to the console and to a log file in
// the data folder. Listeners see every line (tests use them to read what was logged).
//
// The console shows warnings and errors unless told otherwise; the file receives every line. The
// file is opened without following a symbolic link, created owner-only (0600, its folders 0700)
// whatever the umask, and rotates at kLogFileBytes, keeping kLogFileCopies older copies beside it.
#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace engine {

// Debug: detail for tracing a service (what an outside service's stand-in loads and sends).
enum class LogLevel { Debug, Info, Warning, Error, Off };

inline constexpr std::size_t kLogFileBytes = 4u << 20;
inline constexpr std::size_t kLogFileCopies = 3;

class Log {
 public:
  static void Debug(std::string_view line) { Write(LogLevel::Debug, line); }
  static void Info(std::string_view line) { Write(LogLevel::Info, line); }
  static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
  static void Error(std::string_view line) { Write(LogLevel::Error, line); }
  // Logs an error line "<type>: <message>".
  static void Exception(const std::exception& e);
  static void Exception(const std::exception_ptr& e);

  template <class... A>
  static void Debug(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...)); }
  template <class... A>
  static void Info(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...)); }
  template <class... A>
  static void Warning(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...)); }
  template <class... A>
  static void Error(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...)); }

  static void Write(LogLevel level, std::string_view line);

  // A line an outside service (or its stand-in) writes about its own working: its loads, sends,
  // busy states and error reports. The file and listeners get it at `level`; the console shows it
  // only at the Debug threshold, so that a player's console is not filled with a service's chatter.
  static void ServiceReport(LogLevel level, std::string_view line);

  // Console threshold (default Warning). Off silences the console; listeners and the file still see all.
  static void SetConsoleLevel(LogLevel level);
  // Also write every line to this file (appending), creating its folders; an empty path stops file
  // logging. False, with the reason in `error`, when the file cannot be opened (file logging is
  // then off); nothing that was there is changed.
  static bool SetFile(const std::filesystem::path& path, std::string* error = nullptr);

  using Listener = std::function<void(LogLevel, std::string_view)>;
  static int AddListener(Listener listener);
  static void RemoveListener(int id);

  static const char* LevelName(LogLevel level);
  static bool ParseLevel(std::string_view text, LogLevel& out);
};

// Collects log lines while alive; for tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  struct Line {
    LogLevel level;
    std::string text;
  };
  const std::vector<Line>& lines() const { return lines_; }
  bool Contains(std::string_view fragment) const;
  bool Contains(LogLevel level, std::string_view fragment) const;
  int Count(LogLevel level) const;

 private:
  int id_;
  std::vector<Line> lines_;
};

}  // namespace engine
