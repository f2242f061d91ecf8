#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include "app/commands/subcommands.h"
#include "game/debug/human_bot.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace app {

std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/tidefire";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/tidefire";
  return "tidefire-data";
}

CLI::Validator commands::WholePositive() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        long v = 0;
        size_t used = 0;
        try {
          v = std::stol(text, &used);
        } catch (const std::exception&) {
          used = 0;
        }
        return (used == text.size() && v > 0) ? std::string() : "must be a whole number greater than 0, got '" + text + "'";
      },
      "N>0");
}

ParseResult ParseCommandLine(int argc, const char* const* argv) {
  ParseResult result;
  Options& o = result.options;
  CLI::App cli{"tidefire: a one-finger shooting game with a drone flight sandbox beside it.", "tidefire"};
  cli.set_version_flag("--version", std::string("tidefire ") + TIDEFIRE_VERSION);
  cli.require_subcommand(0, 1);
  cli.fallthrough();
  // A usage error is one line that names the option and what is wrong.
  cli.failure_message([](const CLI::App*, const CLI::Error& e) {
    return std::string("tidefire: ") + e.what() + " (see --help)\n";
  });

  bool headless = false;
  long frames = -1;
  std::string dataDir;
  std::uint32_t seed = 0;
  std::string logLevel = "info";
  cli.add_flag("--headless", headless,
               "Run without a window or audio device, on a simulated clock (1/60 s per frame) as fast as possible");
  const CLI::Validator wholePositive = commands::WholePositive();
  cli.add_option("--frames", frames, "Stop after N frames (default: run until the window is closed)")
      ->check(wholePositive);
  cli.add_option("--data-dir", dataDir, "Private storage folder for the save file and logs (default: " +
                                            DefaultDataDir() + ")");
  auto* seedOpt = cli.add_option("--seed", seed, "Seed of the shared random generator (default: from the clock)");
  auto* logLevelOpt = cli.add_option("--log-level", logLevel, "Console log level: info, warning, error or off (default: info)")
      ->check(CLI::IsMember({"info", "warning", "error", "off"}));

  std::string screenshot;
  cli.add_option("--screenshot", screenshot,
                 "Save the last drawn frame to FILE (.png or .jpg) when the run ends; with --frames N that is frame N");
  bool dev = false;
  cli.add_flag("--dev", dev, "Development features: the debug menu and its keys (always on in a debug build)");

  bool autoplay = false;
  auto* autoplayFlag =
      cli.add_flag("--autoplay", autoplay, "A bot with a human's limits plays, tapping through the real input path (see --profile)");
  std::string profile = "expert";
  std::vector<std::string> profiles = HumanProfile::Names();
  cli.add_option("--profile", profile,
                 "With --autoplay: the bot's human profile, novice, average or expert (default: expert); see docs/balance.md")
      ->check(CLI::IsMember(profiles))
      ->needs(autoplayFlag);
  int levels = 0;
  cli.add_option("--levels", levels, "Stop after N levels have ended (cleared, failed or restarted)")->check(wholePositive);
  std::string report;
  cli.add_option("--report", report,
                 "With --autoplay: write the bot's figures as JSON to FILE, with the idle control's beside them (the "
                 "same levels replayed with no input)");

  std::string levelSet;
  cli.add_option("--level-set", levelSet,
                 "Play this level set (Default, Ketch83, Ketch83_Sort) whatever the experiment group chooses");

  bool fullscreen = false;
  cli.add_flag("--fullscreen", fullscreen, "Open the window full screen (F11 switches; the pause menu remembers the choice)");
  std::string windowSize;
  cli.add_option("--window-size", windowSize, "The window's size in points, WIDTHxHEIGHT (default: 540x960)")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            int w = 0, h = 0;
            char x = 0, rest = 0;
            if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) == 3 && (x == 'x' || x == 'X') && w >= 64 &&
                h >= 64 && w <= 16384 && h <= 16384)
              return {};
            return "must be WIDTHxHEIGHT with each side 64 to 16384, got '" + text + "'";
          },
          "WxH"));

  cli.add_subcommand("play", "Play the game (the default)");
  for (auto add : commands::kSubcommands) add(cli, result.run);

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version exit 0; every usage error exits 2.
    result.exitCode = cli.exit(e) == 0 ? 0 : 2;
    result.done = true;
    return result;
  }
  o.command = result.run ? Command::Subcommand : Command::Play;
  o.headless = headless;
  if (frames > 0) o.frames = frames;
  o.dataDir = dataDir.empty() ? DefaultDataDir() : dataDir;
  if (seedOpt->count() > 0) o.seed = seed;
  o.screenshot = screenshot;
  o.autoplay = autoplay;
  if (levels > 0) o.levels = levels;
  o.report = report;
  o.profile = profile;
  o.levelSet = levelSet;
  o.fullscreen = fullscreen;
  if (!windowSize.empty()) std::sscanf(windowSize.c_str(), "%d%*c%d", &o.windowWidth, &o.windowHeight);
#ifdef TIDEFIRE_DEBUG_BUILD
  o.dev = true;
#else
  o.dev = dev;
#endif
  engine::Log::ParseLevel(logLevel, o.logLevel);
  o.logLevelGiven = logLevelOpt->count() > 0;
  return result;
}

}  // namespace app
