#pragma once
// Where the sandbox's result files live, and how their numbers are written.
//
// Every table file goes to one results folder; a name given by a caller may begin with a sub-folder
// ("run3/Stat0.gen 1.fit #0.5#"), which is made when the file is written. The default folder is the
// user's desktop: XDG_DESKTOP_DIR from user-dirs.dirs (in $XDG_CONFIG_HOME, else ~/.config), else
// ~/Desktop.
#include <string>
#include <string_view>

namespace drone {

class ResultsFolder {
 public:
  explicit ResultsFolder(std::string directory) : directory_(std::move(directory)) {}
  // The user's desktop folder, as described above.
  static ResultsFolder desktop();

  const std::string& directory() const { return directory_; }
  // directory + '/' + name + ".csv"
  std::string csvPath(std::string_view name) const;

 private:
  std::string directory_;
};

// The desktop folder named by a user-dirs.dirs text (its XDG_DESKTOP_DIR line, with $HOME expanded),
// or `fallback` when the text names none.
std::string desktopFromUserDirs(std::string_view userDirsText, std::string_view home, std::string_view fallback);

// A number in the general format with up to seven significant digits and a decimal point:
// 0.5, 0.7635331, 6.129676E-05, -50. Not-a-number and infinities are written "NaN", "Infinity",
// "-Infinity".
std::string formatNumber(float value);

}  // namespace drone
