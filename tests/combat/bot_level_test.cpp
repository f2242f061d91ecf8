// The autoplay bot on the whole main scene: it clears the first level of every level set by
// tapping enemies through the real input path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/main_scene.h"
#include "game/level/level_asset_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/input_state.h"
#include "game/data/data.h"
#include "game/data/user_data.h"
#include "game/debug/autoplay.h"
#include "game/flow/game_manager.h"
#include "game/flow/main_manager.h"

namespace fs = std::filesystem;

namespace {

struct BotRun {
  BotRun(const std::string& record, int levels, const std::string& levelSet, unsigned seed = 5)
      : BotRun(record, ExpertFor(levels), levelSet, seed) {}
  static AutoplayOptions ExpertFor(int levels) {
    AutoplayOptions o;
    o.levels = levels;
    o.profile = HumanProfile::Named("expert");
    return o;
  }
  BotRun(const std::string& record, const AutoplayOptions& options, const std::string& levelSet, unsigned seed) {
    dir = fs::temp_directory_path() / ("tidefire-bot-" + std::to_string(::getpid()) + "-" + std::to_string(seed));
    fs::remove_all(dir);
    fs::create_directories((dir / UserData::kPath).parent_path());
    std::ofstream(dir / UserData::kPath) << record;
    engine::EngineOptions o;
    o.dataPath = dir.string();
    o.seeded = true;
    o.seed = seed;
    eng = std::make_unique<engine::Engine>(o);
    eng->Provide(std::make_shared<engine::PhysicsWorld>());
    engine::InputState::Install(*eng);
    bot = InstallAutoplay(*eng, options);
    scene = app::BuildMainScene(*eng, false);
    scene.levelAsset->set_overrideConstantName(levelSet);
    app::StartMainScene(scene);
    EXPECT_EQ(scene.levelAsset->constantName(), levelSet);
  }
  ~BotRun() {
    bot.reset();
    eng.reset();
    fs::remove_all(dir);
  }
  // Frames at 60 per second until the bot is done or `limit` frames have passed.
  void Play(long limit) {
    for (long i = 0; i < limit && !bot->done(); ++i) eng->Frame(1.0f / 60);
  }

  fs::path dir;
  std::unique_ptr<engine::Engine> eng;
  std::shared_ptr<Autoplay> bot;
  app::MainScene scene;
};

TEST(AutoplayBot, ClearsTheFirstLevelOfEverySet) {
  for (const char* set : {"Default", "Ketch83", "Ketch83_Sort"}) {
    BotRun run(R"({"canSkipGdprCheck":true,"level":0,"test0":"Ketch83Default"})", 1, set);
    run.Play(60 * 120);
    EXPECT_TRUE(run.bot->done()) << set;
    EXPECT_EQ(run.bot->levelsCleared(), 1) << set << "\n" << run.bot->ReportJson();
  }
}

// A level that does not end by itself within the bot's time limit is given up: the bot asks for a
// retry, counts the level as timed out and the run goes on.
TEST(AutoplayBot, GivesUpALevelAtItsTimeLimit) {
  AutoplayOptions o;
  o.levels = 2;
  o.profile = std::nullopt;  // nobody taps: the level runs until it is lost, or the limit
  o.levelTimeLimit = 1.5f;
  o.printLines = false;
  BotRun run(R"({"canSkipGdprCheck":true,"level":0,"test0":"Ketch83Default"})", o, "Default", 5);
  engine::LogCapture log;
  run.Play(60 * 30);
  ASSERT_TRUE(run.bot->done()) << run.bot->ReportJson();
  EXPECT_EQ(run.bot->levelsTimedOut(), 2);
  EXPECT_EQ(run.bot->levelsRetried(), 2);
  EXPECT_EQ(run.bot->levelsCleared() + run.bot->levelsFailed(), 0);
  EXPECT_NE(run.bot->ReportJson().find("\"levels_timed_out\": 2"), std::string::npos) << run.bot->ReportJson();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "still running after 1.5 s of game time: given up"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
