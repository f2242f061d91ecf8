// The real game, autoplayed headless as `tidefire play --headless --autoplay --seed 1` plays it,
// allocates nothing on the main thread in a steady stretch of play: the frames after the first ten
// seconds in which a level's play loop runs, apart from a level's set-up frame and the two after it
// (the level changes, from a clear or a fail to the next level's start, are bench_play's to measure).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/game_session.h"
#include "app/run_setup.h"
#include "engine/core/log.h"
#include "game/data/data.h"
#include "game/data/user_data.h"
#include "game/debug/autoplay.h"
#include "game/debug/human_bot.h"
#include "game/flow/game_manager.h"
#include "tools/alloc_count/alloc_count.h"

namespace {

namespace fs = std::filesystem;

constexpr long kWarmFrames = 600;
constexpr long kCountedFrames = 300;
constexpr int kFramesAfterChange = 2;

class AutoplayedGame {
 public:
  AutoplayedGame() : dir_(fs::temp_directory_path() / ("tidefire-steady-play-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    app::Options cli;
    cli.dataDir = dir_.string();
    cli.seed = 1;
    cli.headless = true;
    cli.autoplay = true;
    EXPECT_TRUE(app::PrepareDataFolder(cli, "tidefire.log"));
    UserData::CreateFolder(cli.dataDir);
    app::GameSessionOptions so;
    so.dataDir = cli.dataDir;
    so.seed = cli.seed;
    so.pauseMenu = true;
    session_ = std::make_unique<app::GameSession>(so);
    AutoplayOptions ao;
    ao.levels = 1000;
    ao.profile = HumanProfile::Named(cli.profile);
    ao.printLines = false;
    bot_ = InstallAutoplay(session_->engine(), ao);
    session_->Start();
  }
  ~AutoplayedGame() {
    bot_.reset();
    session_.reset();
    engine::Log::SetFile({});
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool Frame() { return session_->RunFrame(); }
  int levelsEnded() const { return session_->scene().game->levelsEnded(); }
  bool playing() const {
    const GameManager* game = session_->scene().game;
    return game && game->data() && game->data()->game.level.loop();
  }

 private:
  fs::path dir_;
  std::unique_ptr<app::GameSession> session_;
  std::shared_ptr<Autoplay> bot_;
};

// Counted at the allocator (malloc and its kin as well as operator new): objects play makes over and
// over come from pools filled ahead, and the records it writes (saves, statistics, analytics) reuse
// kept storage.
TEST(SteadyPlayTest, SteadyPlayAllocatesNothingOnTheMainThread) {
  if (!alloc_count::Available()) GTEST_SKIP() << "this build cannot count allocations";
  AutoplayedGame game;
  for (long f = 0; f < kWarmFrames; ++f) ASSERT_TRUE(game.Frame());
  std::vector<long> counts(kCountedFrames, 0);
  std::vector<bool> change(kCountedFrames, false);
  for (long f = 0; f < kCountedFrames; ++f) {
    const int before = game.levelsEnded();
    alloc_count::Reset();
    alloc_count::Start();
    const bool running = game.Frame();
    alloc_count::Stop();
    ASSERT_TRUE(running);
    counts[f] = alloc_count::Count();
    if (!game.playing()) change[f] = true;
    if (game.levelsEnded() != before)
      for (long k = f; k < kCountedFrames && k <= f + kFramesAfterChange; ++k) change[k] = true;
  }
  long steady = 0, total = 0;
  std::ostringstream where;
  for (long f = 0; f < kCountedFrames; ++f) {
    if (change[f]) continue;
    ++steady;
    total += counts[f];
    if (counts[f] > 0 && where.tellp() < 400) where << " frame " << (kWarmFrames + f) << ": " << counts[f] << ";";
  }
  ASSERT_GT(steady, kCountedFrames / 3) << "the stretch is mostly level changes";
  EXPECT_EQ(total, 0) << "allocations in " << steady << " steady frames;" << where.str()
                      << " bench_play --where names their call sites";
}

}  // namespace
