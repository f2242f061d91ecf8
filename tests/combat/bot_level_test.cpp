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
  BotRun(const std::string& record, int levels, const std::string& levelSet, unsigned seed = 5) {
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
    bot = InstallAutoplay(*eng, levels);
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

}  // namespace
