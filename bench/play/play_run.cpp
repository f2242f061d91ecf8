/*
 * Starts a headless game session with a bot installed and runs it frame by frame, leaving one
 * FrameRecord in `out` for each frame run. The allocation counter is started just before RunFrame
 * and stopped just after, so the loop's own bookkeeping stays out of the figures. The data folder
 * and the user data are set up before the session is built, and a failure reported by either ends
 * the run with false.
 */
#include "bench/play/play_run.h"

#include <chrono>
#include <iostream>
#include <memory>

#include "app/command_line.h"
#include "app/game_session.h"
#include "app/run_setup.h"
#include "engine/core/log.h"
#include "engine/core/storage.h"
#include "game/data/data.h"
#include "game/data/user_data.h"
#include "game/debug/autoplay.h"
#include "game/debug/human_bot.h"
#include "game/flow/game_manager.h"
#include "tools/alloc_count/alloc_count.h"

namespace bench_play {

bool PlayRun(const PlayRunOptions& options, std::vector<FrameRecord>& out) {
  // The same set-up as `tidefire play --headless --autoplay --seed S --data-dir DIR`.
  app::Options cli;
  cli.dataDir = options.dataDir;
  cli.seed = options.seed;
  cli.headless = true;
  cli.autoplay = true;
  if (!app::PrepareDataFolder(cli, "tidefire.log")) return false;
  try {
    UserData::CreateFolder(cli.dataDir);
  } catch (const engine::StorageError& e) {
    std::cerr << "bench_play: cannot start: " << e.what() << "\n";
    return false;
  }
  app::GameSessionOptions so;
  so.dataDir = cli.dataDir;
  so.seed = cli.seed;
  so.headless = true;
  so.pauseMenu = true;
  so.solverThreads = app::PlaySolverThreads();  // as `tidefire play` has them
  app::GameSession session(so);
  AutoplayOptions ao;
  ao.levels = 1000000;  // the run ends by frame count, never because the bot is done
  ao.profile = HumanProfile::Named(cli.profile);
  ao.printLines = false;
  std::shared_ptr<Autoplay> bot = InstallAutoplay(session.engine(), ao);
  session.Start();
  const GameManager* game = session.scene().game;

  out.assign(static_cast<std::size_t>(options.frames), FrameRecord{});
  for (long f = 0; f < options.frames; ++f) {
    const bool sites = options.recordSitesOn && options.recordSitesOn(f);
    if (sites) alloc_count::RecordSites(true);
    // Without the reset, Count would carry on from earlier frames. Site recording is switched
    // outside the timed span.
    alloc_count::Reset();
    alloc_count::Start();
    const auto t0 = std::chrono::steady_clock::now();
    const bool running = session.RunFrame();
    const auto t1 = std::chrono::steady_clock::now();
    alloc_count::Stop();
    if (sites) alloc_count::RecordSites(false);
    FrameRecord& r = out[static_cast<std::size_t>(f)];
    r.allocations = alloc_count::Count();
    r.ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    r.levelsEnded = game ? game->levelsEnded() : 0;
    r.playing = game && game->data() && game->data()->game.level.loop();
    if (!running) {
      // Keeps the record of the frame that ended the run: stopping at f = 41 leaves 42 records, so
      // callers must go by out.size().
      out.resize(static_cast<std::size_t>(f + 1));
      break;
    }
  }
  // The caller may delete the data folder after this returns, so the log is taken off its file
  // first.
  engine::Log::SetFile({});
  return true;
}

}  // namespace bench_play
