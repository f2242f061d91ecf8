/*
 * Builds the paths of result files, finds the desktop folder and turns numbers into text.
 * desktop() works out the home and configuration folders from the environment, reads
 * user-dirs.dirs into a string and hands it to desktopFromUserDirs, which parses it without
 * touching the disk. A file that cannot be opened leaves the string empty, so the parser returns
 * the fallback.
 */
#include "game/drone/lab/results_folder.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace drone {

std::string ResultsFolder::csvPath(std::string_view name) const {
  std::string path = directory_;
  // Adds a separator just where one is needed; an empty directory gives a relative path, so
  // "Stat0" becomes "Stat0.csv".
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  path += ".csv";
  return path;
}

std::string desktopFromUserDirs(std::string_view text, std::string_view home, std::string_view fallback) {
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    constexpr std::string_view key = "XDG_DESKTOP_DIR=";
    if (!line.starts_with(key)) continue;
    line.remove_prefix(key.size());
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"') line = line.substr(1, line.size() - 2);
    std::string out;
    if (line.starts_with("$HOME")) {
      // With home "/home/u", "$HOME/Work" becomes "/home/u/Work"; 5 is the length of "$HOME".
      out = std::string(home) + std::string(line.substr(5));
    } else if (line.starts_with("/")) {
      out = std::string(line);
    } else {
      continue;  // the file's format allows only these two forms
    }
    // "$HOME/" alone means the home folder itself, which is no desktop to write to.
    if (out == std::string(home) || out == std::string(home) + "/") continue;
    return out;
  }
  return std::string(fallback);
}

ResultsFolder ResultsFolder::desktop() {
  const char* homeEnv = std::getenv("HOME");
  // A variable that is set but empty counts as unset.
  const std::string home = homeEnv && *homeEnv ? homeEnv : ".";
  const char* configEnv = std::getenv("XDG_CONFIG_HOME");
  const std::string config = configEnv && *configEnv ? configEnv : home + "/.config";
  std::ifstream in(config + "/user-dirs.dirs");
  std::stringstream text;
  if (in) text << in.rdbuf();
  return ResultsFolder(desktopFromUserDirs(text.str(), home, home + "/Desktop"));
}

std::string formatNumber(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[32];
  // to_chars in the general format is printf's %.7g in the "C" locale, whatever the process locale.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
  // to_chars writes no terminating zero, so the text's end must come from result.ptr.
  std::string out(buffer, result.ptr);
  for (char& c : out)
    if (c == 'e') c = 'E';
  return out;
}

}  // namespace drone
