// A save that cannot be written in the middle of play: the game goes on with the record in
// memory, counts every level once, tells the player once, and writes the record when it can.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/command_line.h"
#include "app/main_scene.h"
#include "app/play.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input_state.h"
#include "engine/ui/text.h"
#include "game/combat/player.h"
#include "game/combat/player_manager.h"
#include "game/data/data.h"
#include "game/flow/game_manager.h"
#include "game/flow/main_manager.h"
#include "game/ui/save_notice.h"

namespace fs = std::filesystem;

namespace {

class SaveFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tidefire-savefail-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories((dir / UserData::kPath).parent_path());
    std::ofstream(dir / UserData::kPath) << R"({"canSkipGdprCheck":true,"level":1,"test0":"Ketch83Default_LevelClearAd"})";
    engine::EngineOptions o;
    o.dataPath = dir.string();
    o.seeded = true;
    o.seed = 11;
    eng = std::make_unique<engine::Engine>(o);
    eng->Provide(std::make_shared<engine::PhysicsWorld>());
    engine::InputState::Install(*eng);
    scene = app::BuildMainScene(*eng);
    data = scene.main->data();
  }
  void TearDown() override {
    eng.reset();
    fs::remove_all(dir);
  }
  // The fighters stand still and hold their fire: only the test decides who falls.
  void Frame() {
    if (scene.player && scene.player->playerParent())
      for (engine::Rigidbody* body : scene.player->playerParent()->GetComponentsInChildren<engine::Rigidbody>(true))
        if (!body->isKinematic()) body->set_isKinematic(true);
    for (auto& e : data->game.level.enemies)
      if (Player* enemy = e.get()) enemy->StopAutoShoot();
    eng->Frame(1.0f / 60);
  }
  bool RunUntil(const std::function<bool()>& done, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  bool Playing() const { return data->game.level.effectEnabled && !data->game.process.interstitial; }

  fs::path dir;
  std::unique_ptr<engine::Engine> eng;
  app::MainScene scene;
  Data* data = nullptr;
};

TEST_F(SaveFailureTest, PlayGoesOnCountsEachLevelOnceAndTellsThePlayerOnce) {
  ASSERT_TRUE(RunUntil([&] { return Playing(); }));
  SaveNotice* notice = eng->scene().FindObjectOfType<SaveNotice>(true);
  ASSERT_NE(notice, nullptr);
  EXPECT_FALSE(notice->shown());
  const int startsBefore = data->user.totalStartLevel;

  const fs::path save = dir / UserData::kPath;
  data->user.WaitForSaves();  // no write is under way while the obstacle is put in place
  fs::remove(save);
  fs::create_directories(save);  // nothing can be written there now
  engine::LogCapture log;
  for (int level = 1; level <= 3; ++level) {
    for (auto& e : data->game.level.enemies)
      if (Player* p = e.get()) p->OnKilled();
    ASSERT_TRUE(RunUntil([&] { return scene.game->levelsEnded() == level; })) << "level " << level;
    ASSERT_TRUE(RunUntil([&] { return Playing(); }));
  }
  EXPECT_EQ(data->user.totalClearLevel, 3);
  EXPECT_EQ(data->user.totalStartLevel, startsBefore + 3) << "every start counted once";
  EXPECT_EQ(data->user.level, 4);
  EXPECT_TRUE(notice->shown());
  const auto* label = eng->scene().FindObjectOfType<SaveNotice>(true)->gameObject()->GetComponentInChildren<engine::Text>(true);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text().rfind(SaveNotice::kPrefix, 0), 0u) << label->text();
  EXPECT_GT(label->text().size(), std::string(SaveNotice::kPrefix).size()) << "and why";
  int saveWarnings = 0;
  for (const auto& line : log.lines()) saveWarnings += line.text.find("[UserData.Save]") != std::string::npos;
  EXPECT_LE(saveWarnings, 2) << "a failing write does not flood the log";

  // Once the obstacle is gone, the record in memory lands at the next retry.
  fs::remove(save);
  ASSERT_TRUE(RunUntil([&] { return fs::is_regular_file(save); }, 60 * 70));
  data->user.WaitForSaves();  // the write's outcome reaches the record
  std::ifstream in(save);
  const auto saved = nlohmann::json::parse(in);
  EXPECT_EQ(saved["totalClearLevel"], 3);
  EXPECT_EQ(saved["totalStartLevel"], data->user.totalStartLevel);
  EXPECT_TRUE(data->user.saveProblem().empty());
  RunUntil([&] { return !notice->showing(); }, 60 * 10);
  EXPECT_FALSE(notice->showing()) << "a small notice that goes away";
}

// Start-up that cannot make its folders stops with exit status 1 and one line naming the folder,
// instead of a game that never starts.
TEST(PlayStartUp, AFolderThatCannotBeMadeStopsWithOneLineNamingIt) {
  const fs::path dir = fs::temp_directory_path() / ("tidefire-nofolder-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "SaveData") << "a file where the folder belongs";
  app::Options options;
  options.dataDir = dir.string();
  options.headless = true;
  options.frames = 5;
  options.logLevel = engine::LogLevel::Error;
  ::testing::internal::CaptureStderr();
  const int status = app::RunPlay(options);
  const std::string err = ::testing::internal::GetCapturedStderr();
  engine::Log::SetFile({});
  engine::Log::SetConsoleLevel(engine::LogLevel::Info);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find((dir / "SaveData").string()), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir / "SaveData/UserData"));
  fs::remove_all(dir);
}

}  // namespace
