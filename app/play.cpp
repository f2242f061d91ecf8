/*
 * Runs the game from prepared options to an exit code, with a person or a bot playing. One session
 * is stepped frame by frame until a limit, the bot's end, an interrupt or the session itself stops
 * it. What the bot did is then copied out, the session is closed, and the same levels may be
 * replayed without input for comparison before the JSON report is written. The exit code is 2 for
 * an unknown level set and 1 for the other failures handled here.
 */
#include "app/play.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/assets_dir.h"
#include "app/commands/option_checks.h"
#include "app/game_session.h"
#include "app/level_attempt.h"
#include "app/run_setup.h"
#include "app/soak_figures.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/storage.h"
#include "game/data/data.h"
#include "game/debug/autoplay.h"
#include "game/flow/game_manager.h"
#include "game/level/level_asset_manager.h"
#include "game/level/level_file.h"

namespace app {

namespace {
constexpr int kSoakEvery = 100;  // --soak samples every this many levels

// A signal handler may do very little, so it just sets this flag; both the frame loop and the idle
// control look at it between steps.
volatile std::sig_atomic_t g_interrupted = 0;  // set by SIGINT/SIGTERM; the loop ends cleanly
void OnSignal(int) { g_interrupted = 1; }

// What the idle control needs to replay the bot's levels.
struct BotRun {
  std::vector<Autoplay::PlayedLevel> levels;  // the levels that ended, in order
  std::string levelSet;
  std::string group;
  nlohmann::json report;
};

// The idle control: every level the bot played to its end (or the first --idle-control of them),
// played again from its start with the same guns and no input at all, each for at most the
// balance attempt's time limit.
nlohmann::json RunIdleControl(const Options& options, const BotRun& run) {
  // Without a given seed the clock is read once for the whole control. Each level then adds its
  // position: base 100 gives the third level seed 102.
  const std::uint32_t base = options.seed.value_or(static_cast<std::uint32_t>(std::time(nullptr)));
  const std::filesystem::path dir = std::filesystem::path(options.dataDir) / "idle-control";
  int cleared = 0, failed = 0, unfinished = 0, restarted = 0;
  size_t levels = run.levels.size();
  // The option can shorten the control but not extend it past the levels the bot finished.
  if (options.idleControlLevels) levels = std::min(levels, static_cast<size_t>(*options.idleControlLevels));
  // An interrupt is noticed between levels, so the attempt under way still runs to its end.
  for (size_t k = 0; k < levels && !g_interrupted; ++k) {
    // The profile is left unset, which is what makes the attempt play without taps, and the time
    // limit keeps its default.
    AttemptSetup s;
    s.levelSet = run.levelSet;
    s.levelIndex = run.levels[k].index;
    s.guns = run.levels[k].guns;
    s.gun = run.levels[k].gun;
    s.group = run.group;
    s.seed = base + static_cast<std::uint32_t>(k);
    // The same folder serves all the levels, because PlayAttempt empties it before use.
    s.dataDir = dir;
    const AttemptResult r = PlayAttempt(s);
    switch (r.outcome) {
      case AttemptOutcome::Cleared: ++cleared; break;
      case AttemptOutcome::Failed: ++failed; break;
      case AttemptOutcome::Unfinished: ++unfinished; break;
      case AttemptOutcome::Restarted: ++restarted; break;
    }
    // The number printed is the position in the bot's run, not the level's index in its set.
    std::cout << "idle control: level " << (k + 1) << " " << ToString(r.outcome) << std::endl;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  // Counts the attempts really made, which are fewer than planned after an interrupt.
  const int n = cleared + failed + unfinished + restarted;
  nlohmann::json j;
  j["levels"] = n;
  j["levels_cleared"] = cleared;
  j["levels_failed"] = failed;
  j["levels_unfinished"] = unfinished;
  j["levels_retried"] = restarted;
  // With no attempts the share is 0 instead of a division by zero. Clearing 3 of 12 gives 0.25
  // here and 25.0 % in the printed line.
  j["cleared_share"] = n ? static_cast<double>(cleared) / n : 0.0;
  // Read from a default setup because the loop above does not change the limit; if it ever does,
  // this must follow.
  j["limit_s"] = AttemptSetup().limitS;
  char line[160];
  std::snprintf(line, sizeof line, "idle control: cleared %d of %d levels (%.1f %%) with no input", cleared, n,
                n ? 100.0 * cleared / n : 0.0);
  std::cout << line << "\n";
  return j;
}

}  // namespace

int RunPlay(const Options& options) {
  if (!PrepareDataFolder(options, "tidefire.log")) return 1;
  engine::Log::Info("Content from {}", AssetsDir().string());
  try {
    UserData::CreateFolder(options.dataDir);
  } catch (const engine::StorageError& e) {
    std::cerr << "tidefire: cannot start: " << e.what() << "\n";
    return 1;
  }
  std::optional<SoakFigures> soak;
  if (options.soak) soak.emplace(std::cout, kSoakEvery);
  BotRun botRun;
  bool withBot = false;
  {
    // The session lives only inside this block. Anything needed later has to be copied into
    // botRun, and the game's engine is gone before the idle control creates engines of its own.
    GameSessionOptions so;
    so.dataDir = options.dataDir;
    so.seed = options.seed;
    so.headless = options.headless;
    so.dev = options.dev;
    so.levelSet = options.levelSet;
    so.pauseMenu = true;
    so.fullscreen = options.fullscreen;
    so.windowWidth = options.windowWidth;
    so.windowHeight = options.windowHeight;
    so.solverThreads = PlaySolverThreads();
    GameSession session(so);
    std::shared_ptr<Autoplay> bot;
    if (options.autoplay) {
      AutoplayOptions ao;
      ao.levels = options.levels.value_or(60);
      ao.profile = HumanProfile::Named(options.profile);
      bot = InstallAutoplay(session.engine(), ao);
    }
    try {
      session.Start();
    } catch (const UnknownLevelSet&) {
      std::vector<std::string> names;
      // The sets are already loaded when the name turns out to be unknown, so the message can list
      // the real choices.
      for (const auto& set : session.scene().levelAsset->constants()) names.push_back(set.名前);
      std::cerr << "tidefire: --level-set: '" << options.levelSet
                << "' is not allowed: one of the level sets " << commands::ListOfNames(names) << "\n";
      return 2;
    } catch (const LevelFileError& e) {
      engine::Log::Error("Cannot start: {}", e.what());
      std::cerr << "tidefire: " << e.what() << "\n";
      return 1;
    }
    GameManager* game = session.scene().game;

    // The handlers are installed once the start has succeeded; an interrupt during start-up does
    // not go through the flag.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    long frames = 0;
    int levelsSeen = 0;
    while (!g_interrupted) {
      // Checked before the frame is run, so a limit of 0 runs none.
      if (options.frames && frames >= *options.frames) break;
      if (bot && bot->done()) break;
      // With a bot, the level limit was handed over in its options and done() reports it; without
      // one, the game's own count of ended levels is used.
      if (!bot && options.levels && game && game->levelsEnded() >= *options.levels) break;
      if (!session.RunFrame()) break;
      ++frames;
      // A loop rather than a single test, so the figures get one call per started level even if
      // several began within a frame.
      while (soak && bot && levelsSeen < bot->levelsStarted())
        soak->LevelStarted(++levelsSeen, bot->played().back().index, session.engine().scene().objectCount());
    }
    engine::Log::Info("Stopped after {} frames", frames);
    if (bot) {
      std::cout << bot->Summary() << "\n";
      withBot = true;
      botRun.report = nlohmann::json::parse(bot->ReportJson());
      const auto& played = bot->played();
      // The last entry may be a level that was still running when the loop stopped. With 5 started
      // and 4 ended, the first 4 are kept; the minimum keeps the range inside the list.
      botRun.levels.assign(played.begin(),
                           played.begin() + std::min<std::ptrdiff_t>(bot->levelsEnded(),
                                                                      static_cast<std::ptrdiff_t>(played.size())));
      // Asked of the game rather than taken from the options, so the replay uses the set that was
      // actually in play.
      botRun.levelSet = session.scene().levelAsset->constantName();
      // If there is no data the group stays empty, and the replayed record then keeps its default
      // group.
      if (game && game->data()) botRun.group = game->data()->user.test0;
    }
    // Must come before the block closes, since the picture is taken through the session's host.
    if (!options.screenshot.empty()) {
      if (session.host().SaveScreenshot(options.screenshot)) {
        engine::Log::Info("Screenshot saved to {}", options.screenshot);
      } else {
        std::cerr << "tidefire: could not save the screenshot to " << options.screenshot << "\n";
        return 1;
      }
    }
  }
  if (soak) soak->Finish();
  if (withBot && !options.report.empty()) {
    // The 1 only means that the control is on when the option is absent; it is not a level count,
    // and all finished levels are then replayed. A value of 0 turns it off, and an interrupted run
    // skips it but still writes its report.
    if (!g_interrupted && options.idleControlLevels.value_or(1) > 0)
      botRun.report["idle_control"] = RunIdleControl(options, botRun);
    std::ofstream out(options.report, std::ios::trunc);
    out << botRun.report.dump(2) << "\n";
    if (!out) {
      std::cerr << "tidefire: could not write the report " << options.report << "\n";
      return 1;
    }
  }
  engine::Log::SetFile({});
  return 0;
}

}  // namespace app
