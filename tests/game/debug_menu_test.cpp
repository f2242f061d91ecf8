// The development menu's keys and entries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/platform/input_state.h"
#include "game/data/data.h"
#include "game/debug/debug_manager.h"
#include "game/level/level_asset_manager.h"

namespace fs = std::filesystem;

namespace {

// Drives DebugManager both ways a developer can, through injected key presses and through the
// click handlers of its entries, and checks what changes in the shared Data. SetUp builds an
// engine with an input state, a level asset object and the menu object, then hands the menu to
// DebugManager. A test chooses the build kind first and calls Initialize afterwards, since the
// menu's visibility and entries are checked right after that call.
class DebugMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tidefire-debug-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    engine::EngineOptions o;
    o.dataPath = dir.string();
    eng = std::make_unique<engine::Engine>(o);
    input = &engine::InputState::Install(*eng);
    data = std::make_unique<Data>();
    engine::GameObject* assets = eng->scene().CreateGameObject("assets");
    levelAsset = assets->AddComponent<LevelAssetManager>();
    levelAsset->SetConstants({{"Default", "", "", 3}});
    // These twenty children are the levels being counted, so valid indices run from 0 to 19 and
    // the wrapping tests expect 19 as the last.
    for (int i = 0; i < 20; ++i) eng->scene().CreateGameObject("level", assets->transform());
    debug = eng->scene().CreateGameObject("debug")->AddComponent<DebugManager>();
    debug->Setup(eng->scene().CreateGameObject("menu"));
  }
  void TearDown() override {
    // The engine goes before the folder because that folder is its data path.
    data.reset();
    eng.reset();
    fs::remove_all(dir);
  }
  // Presses a key for one frame and runs the shortcuts in that frame.
  void Press(const char* key) {
    // The key goes down before the frame so that the frame's input includes it, and UpdateEvent
    // must run before the release. The second frame lets the release register, so the next Press
    // counts as a new one.
    input->InjectKey(key, true);
    eng->Frame(1 / 60.0f);
    debug->UpdateEvent(*data, *levelAsset);
    input->InjectKey(key, false);
    eng->Frame(1 / 60.0f);
  }

  fs::path dir;
  std::unique_ptr<engine::Engine> eng;
  engine::InputState* input = nullptr;
  std::unique_ptr<Data> data;
  LevelAssetManager* levelAsset = nullptr;
  DebugManager* debug = nullptr;
};

TEST_F(DebugMenuTest, KeysForceResultsAndJumpLevelsWithWrapping) {
  debug->set_developmentBuild(true);
  debug->Initialize(*data);
  Press("e");
  EXPECT_TRUE(data->game.level.cleared);
  Press("w");
  EXPECT_TRUE(data->game.level.failed);
  // Starting from 0, "d" gives 0 - 1 = -1, which becomes 19; "f" then gives 19 + 1 = 20, equal to
  // the count, which becomes 0.
  data->user.level = 0;
  Press("d");
  EXPECT_EQ(data->user.level, 19) << "below 0 wraps to the last level";
  EXPECT_TRUE(data->game.level.retry);
  Press("f");
  EXPECT_EQ(data->user.level, 0) << "reaching the count wraps to 0";
  // Jumping changes the level index only; the clear count, which is kept separately, must not
  // move.
  EXPECT_EQ(data->user.totalClearLevel, 0);
}

TEST_F(DebugMenuTest, ReleaseBuildHidesTheMenuAndIgnoresKeys) {
  debug->set_developmentBuild(false);
  debug->Initialize(*data);
  EXPECT_FALSE(debug->IsActive());
  // The same keys that force results and jump levels in a development build must leave the level
  // running and the index at 0 here.
  for (const char* k : {"r", "e", "w", "f", "d"}) Press(k);
  EXPECT_TRUE(data->game.level.loop());
  EXPECT_EQ(data->user.level, 0);
}

TEST_F(DebugMenuTest, EntriesInOrderAndPreviousLevelFromZeroGoesToTheLast) {
  debug->set_developmentBuild(true);
  // Set before Initialize, because the first entry's label carries the group name.
  data->user.test0 = "Ketch83Default_AdDouble";
  debug->Initialize(*data);
  std::vector<std::string> labels;
  for (auto& e : debug->entries()) labels.push_back(e.label);
  // The order is part of the check: the clicks below pick entries by index, 0 for the test group,
  // 5 for the interstitial switch and 7 for closing.
  EXPECT_EQ(labels, (std::vector<std::string>{"テスト\nKetch83Default_AdDouble", "次レベル", "前レベル", "敵アニメ",
                                              "バナー表示", "インステ\n表示", "振動ボタン非表示", "閉じる"}));
  DebugManager::JumpLevel(*data, -1, levelAsset->GetMaxLevel());
  EXPECT_EQ(data->user.level, 19);
  debug->entries()[5].onClick();
  EXPECT_TRUE(data->game.ad.debugHideInterstitial);
  // The entry is fetched again after the click, since its label changes along with the flag.
  EXPECT_EQ(debug->entries()[5].label, "インステ\n非表示");
  debug->entries()[0].onClick();
  EXPECT_EQ(data->user.test0, "Ketch83Default") << "after the last group comes the first";
  // StartLevel brings the toggle label up to date with the level index, still 19 from the jump
  // above.
  debug->StartLevel(*data);
  EXPECT_EQ(debug->toggleLabel(), "Lv:19");
  debug->entries()[7].onClick();
  EXPECT_FALSE(debug->IsActive());
}

}  // namespace
