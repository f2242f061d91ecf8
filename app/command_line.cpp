/*
 * Declares the program's options and subcommands, parses argv and turns the outcome into either
 * filled Options or an exit code with done set. The parser writes into plain argument structs
 * first; rules that span several options are checked next, and Options is filled last, so a result
 * with done set still holds default options. Play's options are registered twice, on the program
 * and on the play subcommand, with both copies writing to the same variables. Subcommands receive
 * a reference to the result's run function, and whether it is set after parsing decides between
 * play and another command.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>

#include "app/commands/option_checks.h"
#include "app/commands/subcommands.h"
#include "app/key_list.h"
#include "game/debug/human_bot.h"

namespace app {

// A variable that is set but empty counts as unset; otherwise an empty XDG_DATA_HOME would lead to
// /tidefire at the root of the file system. The last fallback is relative to the working
// directory.
std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/tidefire";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/tidefire";
  return "tidefire-data";
}

// In effect only a lower bound: the upper one is that of long long, so it does not limit a value
// to a narrower target such as int.
CLI::Validator commands::WholePositive() { return WholeNumber(1, std::numeric_limits<long long>::max()); }

namespace {

constexpr int kUsageError = 2;
constexpr const char* kCommonGroup = "Common options (before or after the subcommand)";
constexpr const char* kWindowGroup = "Window";
// Play is the default, so its options are also taken with no subcommand at all.
constexpr const char* kPlayGroup = "Play's options (the default; also listed by tidefire play --help)";

// The values as the parser writes them; turned into Options once parsing succeeded.
struct CommonArgs {
  bool headless = false;
  // 0 stands for not given, which is unambiguous because the option's check accepts only 1 and up.
  long frames = 0;
  std::string dataDir;
  // 0 is also a seed a user may type, so this value alone cannot tell whether the option was
  // given; the option's count does.
  std::uint32_t seed = 0;
  std::string logLevel = "warning";
  std::string screenshot;
  bool dev = false;
  bool fullscreen = false;
  std::string windowSize;
};

// One instance serves both registrations of play's options, so a value lands here whether it was
// typed before or after the word play.
struct PlayArgs {
  bool autoplay = false;
  std::string profile = "expert";
  int levels = 0;
  std::string report;
  // Here -1 means not given, since 0 is a real choice: no idle control at all.
  int idleControl = -1;
  bool soak = false;
  std::string levelSet;
};

// Play's options, on the play subcommand (listed by `play --help`) and on the program itself,
// since a command line without a subcommand plays.
struct PlayOptions {
  // The pointers are not owned: the CLI::App that created the options owns them, so they are valid
  // only as long as it lives.
  CLI::Option* autoplay = nullptr;
  CLI::Option* profile = nullptr;
  CLI::Option* levels = nullptr;
  CLI::Option* report = nullptr;
  CLI::Option* idleControl = nullptr;
  CLI::Option* soak = nullptr;
  CLI::Option* levelSet = nullptr;
  // Must name every member. The help group and the refusal of play's options with another
  // subcommand both go through this list, and an option missing from it would escape both.
  std::vector<CLI::Option*> all() const { return {autoplay, profile, levels, report, idleControl, soak, levelSet}; }
};

// The parser keeps references to the fields of a, so a must outlive the parse. Each call creates
// options with counts of their own, even when the fields are shared.
PlayOptions AddPlayOptions(CLI::App& app, PlayArgs& a, const std::string& group) {
  PlayOptions o;
  o.autoplay = app.add_flag("--autoplay", a.autoplay,
                            "A bot with a human's limits plays, tapping through the real input path (see --profile)");
  o.profile = app.add_option("--profile", a.profile,
                             "With --autoplay: the bot's human profile, novice, average or expert (default: expert); "
                             "see docs/balance.md")
                  ->check(commands::OneOf(HumanProfile::Names()))
                  ->type_name("PROFILE");
  o.levels = app.add_option("--levels", a.levels, "Stop after N levels have ended (cleared, failed or restarted)")
                 ->check(commands::WholeNumber(1, std::numeric_limits<int>::max()))
                 ->type_name("N");
  o.report = app.add_option("--report", a.report,
                            "With --autoplay: write the bot's figures as JSON to FILE, with the idle control's beside "
                            "them (the same levels replayed with no input)")
                 ->type_name("FILE");
  o.idleControl = app.add_option("--idle-control", a.idleControl,
                                 "With --report: replay only the first N of the bot's levels as the idle control "
                                 "(default: all of them; 0: none, and the report has no idle_control)")
                      ->check(commands::WholeNumber(0, std::numeric_limits<int>::max()))
                      ->type_name("N");
  o.soak = app.add_flag("--soak",
                        a.soak,
                        "With --autoplay: every 100 level starts print the scene's objects and the resident memory, "
                        "and at the end their growth and the number of error lines logged");
  o.levelSet = app.add_option("--level-set", a.levelSet,
                              "Play this level set (Default, Ketch83, Ketch83_Sort) whatever the experiment group "
                              "chooses")
                   ->type_name("NAME");
  // Grouping also matters beyond the help layout: CommonOptionNames picks options by group, so
  // play's options on the program stay out of the list shared by all subcommands.
  for (CLI::Option* opt : o.all()) opt->group(group);
  return o;
}

// How often an option was typed in either place. In "tidefire --report f play --autoplay" the
// program's copy counts 1 and play's copy 0, so looking at one of them would miss it.
size_t Given(const CLI::Option* a, const CLI::Option* b) { return a->count() + b->count(); }

// "drone fly": the chosen subcommand's words.
std::string ChosenCommand(const CLI::App& cli) {
  std::string words;
  // Without a filter, get_subcommands returns just those found on the command line, so this
  // descends along the chosen path and ends at the innermost word.
  for (const CLI::App* app = &cli; !app->get_subcommands().empty();) {
    app = app->get_subcommands().front();
    words += (words.empty() ? "" : " ") + app->get_name();
  }
  return words;
}

// Every subcommand's help ends by pointing at the options it shares with the rest of the program,
// and by the keys of its screens. `path` is the subcommand's words ("drone fly").
void AddFooters(CLI::App& app, const std::string& path, const std::string& common) {
  // The filter that accepts everything is needed because this runs before parsing, when the plain
  // call would return no subcommands.
  for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
    const std::string words = path.empty() ? sub->get_name() : path + " " + sub->get_name();
    // The keys of play are listed under the name game; every other command is looked up by its
    // full words.
    const std::string keys = KeyListText(2, words == "play" ? "game" : words);
    sub->footer("The common options of tidefire --help apply too: " + common + "." +
                (keys.empty() ? std::string("\n") : "\n\nKeys:\n" + keys));
    AddFooters(*sub, words, common);
  }
}

// "--headless, --frames N, ...": the program's options that every subcommand shares.
std::string CommonOptionNames(const CLI::App& cli) {
  // Built from the registered options so that the footers follow any change to them. An option
  // shows up only if it is in one of these two groups; a flag has no type name and appears alone.
  std::string names;
  for (const CLI::Option* opt : cli.get_options([](const CLI::Option* opt) {
         return opt->get_group() == kCommonGroup || opt->get_group() == kWindowGroup;
       })) {
    if (!names.empty()) names += ", ";
    names += opt->get_name();
    if (const std::string type = opt->get_type_name(); !type.empty()) names += " " + type;
  }
  return names;
}

// For rules the parser cannot check by itself. It only prints and marks the result, so the caller
// has to return right after it.
void UsageError(ParseResult& result, const std::string& line) {
  std::cerr << "tidefire: " << line << "\n";
  result.exitCode = kUsageError;
  result.done = true;
}

}  // namespace

ParseResult ParseCommandLine(int argc, const char* const* argv) {
  ParseResult result;
  Options& o = result.options;
  CLI::App cli{"tidefire: a one-finger shooting game with a drone flight sandbox beside it.", "tidefire"};
  cli.set_version_flag("--version", std::string("tidefire ") + TIDEFIRE_VERSION);
  // Zero subcommands is allowed because a bare command line plays.
  cli.require_subcommand(0, 1);
  // Lets a subcommand pass options it does not know up to the program, so "drone fly --seed 3"
  // works. Subcommands inherit this setting when they are created, so it has to come before they
  // are added. It also lets play's options through behind other subcommands, which is why they are
  // refused after parsing.
  cli.fallthrough();
  // A usage error is one line that names the option and what is wrong.
  cli.failure_message([](const CLI::App*, const CLI::Error& e) {
    return std::string("tidefire: ") + e.what() + " (see --help)\n";
  });

  CommonArgs c;
  cli.add_flag("--headless", c.headless,
               "Run without a window or audio device, on a simulated clock (1/60 s per frame) as fast as possible")
      ->group(kCommonGroup);
  cli.add_option("--frames", c.frames, "Stop after N frames (default: run until the window is closed)")
      ->check(commands::WholePositive())
      ->type_name("N")
      ->group(kCommonGroup);
  cli.add_option("--data-dir", c.dataDir,
                 "Private storage folder for the save file and logs (default: " + DefaultDataDir() + ")")
      ->type_name("DIR")
      ->group(kCommonGroup);
  // The pointer is kept to ask later whether a seed was typed. The range is that of the 32-bit
  // variable behind it.
  auto* seedOpt = cli.add_option("--seed", c.seed, "Seed of the shared random generator (default: from the clock)")
                      ->check(commands::WholeNumber(0, std::numeric_limits<std::uint32_t>::max()))
                      ->type_name("N")
                      ->group(kCommonGroup);
  auto* logLevelOpt =
      cli.add_option("--log-level", c.logLevel,
                     "Console log level: debug, info, warning, error or off (default: warning); the log file in the "
                     "data folder gets every line")
          ->check(commands::OneOf({"debug", "info", "warning", "error", "off"}))
          ->type_name("LEVEL")
          ->group(kCommonGroup);
  cli.add_flag("--dev", c.dev, "Development features: the debug menu and its keys (always on in a debug build)")
      ->group(kCommonGroup);
  // Options of the window (its size and mode) belong to this group.
  auto* screenshotOpt =
      cli.add_option("--screenshot", c.screenshot,
                     "Save the last drawn frame to FILE (.png, .jpg or .jpeg) when the run ends; with --frames N that "
                     "is frame N. Nothing is drawn with --headless, so the two are refused together")
          ->check(commands::ImageFileName())
          ->type_name("FILE")
          ->group(kWindowGroup);
  cli.add_flag("--fullscreen", c.fullscreen,
               "Open the window full screen (F11 switches; the pause menu remembers the choice)")
      ->group(kWindowGroup);
  cli.add_option("--window-size", c.windowSize, "The window's size in points, WIDTHxHEIGHT (default: 540x960)")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            // The fourth conversion catches trailing text: "540x960" gives exactly 3 conversions,
            // "540x960px" gives 4 and "540x" gives 2, so the last two are refused.
            int w = 0, h = 0;
            char x = 0, rest = 0;
            if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) == 3 && (x == 'x' || x == 'X') && w >= 64 &&
                h >= 64 && w <= 16384 && h <= 16384)
              return {};
            return "'" + text + "' is not allowed: WIDTHxHEIGHT with each side 64 to 16384";
          },
          "WxH"))
      ->type_name("WxH")
      ->group(kWindowGroup);

  PlayArgs p;
  const PlayOptions rootPlay = AddPlayOptions(cli, p, kPlayGroup);
  CLI::App* play = cli.add_subcommand("play", "Play the game (the default: play's options work without the word play)");
  const PlayOptions playOptions = AddPlayOptions(*play, p, "Options");
  // Each subcommand may hold on to the reference to result.run and set it from a parse callback,
  // as balance does, so result has to stay in place until parsing is over.
  for (auto add : commands::kSubcommands) add(cli, result.run);

  cli.footer("Each subcommand's options: tidefire SUBCOMMAND --help.\n\nKeys:\n" +
             KeyListText(2));
  // Has to follow every registration above, since it walks the finished subcommands and lists the
  // finished common options.
  AddFooters(cli, "", CommonOptionNames(cli));

  try {
    // Help and version requests arrive as exceptions too, so they share the handler with real
    // errors. There cli.exit prints the text and returns a code, and every code other than 0
    // becomes 2.
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version exit 0; every usage error exits 2.
    result.exitCode = cli.exit(e) == 0 ? 0 : kUsageError;
    result.done = true;
    return result;
  }

  // True for a bare command line and for the word play alike, as neither sets run.
  const bool playing = !result.run;
  if (!playing) {
    // Checking the program's copies is enough, because play's own can only be filled under play. A
    // subcommand's option of the same name, such as balance's --report, is taken by that
    // subcommand first and does not count here.
    for (CLI::Option* opt : rootPlay.all())
      if (opt->count() > 0) {
        UsageError(result, opt->get_name() + " is an option of play, not of " + ChosenCommand(cli));
        return result;
      }
  } else {
    if (Given(rootPlay.report, playOptions.report) > 0 && !p.autoplay) {
      UsageError(result, "--report " + p.report + ": needs --autoplay (the report holds the bot's figures)");
      return result;
    }
    // Comes after the --report check, so a report name present at this point already implies
    // --autoplay.
    if (Given(rootPlay.idleControl, playOptions.idleControl) > 0 && p.report.empty()) {
      UsageError(result, "--idle-control " + std::to_string(p.idleControl) +
                             ": needs --report (the idle control's figures are part of the report)");
      return result;
    }
    if (Given(rootPlay.soak, playOptions.soak) > 0 && !p.autoplay) {
      UsageError(result, "--soak: needs --autoplay (the figures are taken at the bot's level starts)");
      return result;
    }
    // Tests the count, not the text, because the profile has a default: "--profile expert" without
    // --autoplay is refused as well.
    if (Given(rootPlay.profile, playOptions.profile) > 0 && !p.autoplay) {
      UsageError(result, "--profile " + p.profile + ": needs --autoplay (it chooses the bot's profile)");
      return result;
    }
  }
  // Outside the branches above, so it holds for play and for every other subcommand.
  if (c.headless && screenshotOpt->count() > 0) {
    UsageError(result, "--screenshot " + c.screenshot +
                           ": nothing is drawn with --headless, so there is no frame to save; leave out one of the two");
    return result;
  }

  o.command = playing ? Command::Play : Command::Subcommand;
  o.headless = c.headless;
  if (c.frames > 0) o.frames = c.frames;
  o.dataDir = c.dataDir.empty() ? DefaultDataDir() : c.dataDir;
  // Left empty when no seed was typed, so that each command can choose its own default; balance,
  // for one, starts at 1. "--seed 0" does set it.
  if (seedOpt->count() > 0) o.seed = c.seed;
  o.screenshot = c.screenshot;
  o.autoplay = p.autoplay;
  if (p.levels > 0) o.levels = p.levels;
  o.report = p.report;
  // 0 is passed on and means no replays, while -1 leaves the optional empty, meaning all levels.
  if (p.idleControl >= 0) o.idleControlLevels = p.idleControl;
  o.soak = p.soak;
  o.profile = p.profile;
  o.levelSet = p.levelSet;
  o.fullscreen = c.fullscreen;
  // The validator has already accepted the text, so both numbers are there; %*c skips the x in
  // either case. Without the option both sides stay 0, which stands for the default size.
  if (!c.windowSize.empty()) std::sscanf(c.windowSize.c_str(), "%d%*c%d", &o.windowWidth, &o.windowHeight);
#ifdef TIDEFIRE_DEBUG_BUILD
  o.dev = true;
#else
  o.dev = c.dev;
#endif
  // The option's check has already limited the text to its five names.
  engine::Log::ParseLevel(c.logLevel, o.logLevel);
  // Tells a typed "warning" from the default one: balance silences the console only when no level
  // was asked for.
  o.logLevelGiven = logLevelOpt->count() > 0;
  return result;
}

}  // namespace app
