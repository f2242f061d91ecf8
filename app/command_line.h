#pragma once
// The command line of the tidefire executable.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace app {

enum class Command { Play, Subcommand };

struct Options {
  Command command = Command::Play;
  bool headless = false;
  std::optional<long> frames;     // stop after this many frames
  std::string dataDir;            // private storage folder
  std::optional<std::uint32_t> seed;
  std::string screenshot;         // save the last frame here (PNG or JPEG by extension)
  bool dev = false;               // development build features (debug menu and keys)
  bool autoplay = false;          // a bot taps the enemies
  std::optional<int> levels;      // stop after this many levels have ended
  std::string report;             // the autoplay figures as JSON
  std::optional<int> idleControlLevels;  // the report's idle control replays at most this many levels (nothing: all)
  bool soak = false;              // print the soak figures (objects and memory every 100 level starts)
  std::string profile = "expert"; // the autoplay bot's human profile
  std::string levelSet;           // play this level set whatever the experiment group says
  bool fullscreen = false;        // open the window full screen
  int windowWidth = 0;            // the window's size in points (0: the default 540 x 960)
  int windowHeight = 0;
  engine::LogLevel logLevel = engine::LogLevel::Warning;
  bool logLevelGiven = false;     // --log-level was on the command line
};

// Runs a chosen subcommand other than play, with the common options; returns the exit code.
using SubcommandRun = std::function<int(const Options&)>;

struct ParseResult {
  Options options;
  SubcommandRun run;  // set when a subcommand other than play was chosen
  int exitCode = 0;   // meaningful when done
  bool done = false;  // --help, --version or an error: exit with exitCode
};

// Parses argv. Help and errors are printed to stdout / stderr here: a usage error is one line on
// stderr naming the option, the value and what is allowed, with exit code 2.
//
// The common options (window, clock, data folder, log) belong to the program and may stand before
// or after the subcommand. Play's own options are listed by `tidefire play --help`; they are also
// taken without the word `play`, since play is the default.
ParseResult ParseCommandLine(int argc, const char* const* argv);

// $XDG_DATA_HOME/tidefire, else ~/.local/share/tidefire, else ./tidefire-data.
std::string DefaultDataDir();

}  // namespace app
