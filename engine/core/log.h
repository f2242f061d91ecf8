#pragma once
// The engine log: information, warning and error lines to the console and to a log file in the
// data folder. Listeners see every line (tests use them to read what was logged).
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Off = 3 };

class Log {
 public:
  static void Info(std::string_view line) { Write(LogLevel::Info, line); }
  static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
  static void Error(std::string_view line) { Write(LogLevel::Error, line); }
  // Logs an error line "<type>: <message>".
  static void Exception(const std::exception& e);
  static void Exception(const std::exception_ptr& e);

  template <class... A>
  static void Info(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...)); }
  template <class... A>
  static void Warning(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...)); }
  template <class... A>
  static void Error(fmt::format_string<A...> f, A&&... a) { Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...)); }

  static void Write(LogLevel level, std::string_view line);

  // Console threshold (default Info). Off silences the console; listeners and the file still see all.
  static void SetConsoleLevel(LogLevel level);
  // Also write every line to this file (appending); empty path stops file logging.
  static void SetFile(const std::filesystem::path& path);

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
