// Start-up order, the consent gate and the frame loop of the root component.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/main_scene.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "game/ads/ad_manager.h"
#include "game/data/data.h"
#include "game/dialogs/gdpr_dialog.h"
#include "game/flow/game_manager.h"
#include "game/flow/main_manager.h"
#include "game/flow/ui_manager.h"

namespace fs = std::filesystem;

namespace {

// Runs the root component through start-up with a scripted SDK state and checks what it logs,
// shows and saves. Launch stands for one process start: it drops the previous engine, builds a new
// one on the same folder, sets whether the SDK reports ready by itself and starts the scene. A
// test then moves on with SDK reports, dialog answers and frames, and reads the JSON record back.
// The folder outlives an engine within a test, so a second Launch sees what the first one saved.
// Use a scene's pointers only until the next Launch.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tidefire-startup-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by an aborted run could otherwise pass for this
    // test's save record.
    fs::remove_all(dir);
  }
  void TearDown() override {
    // The engine goes first, so that nothing it owns is still using the folder when it is deleted.
    eng.reset();
    fs::remove_all(dir);
  }
  // A new process start on the same data folder; the SDK state is scripted by the test.
  app::MainScene Launch(bool sdkReadyAtOnce) {
    // Dropped here because the assignment below builds the new engine before it releases the old
    // one, and the two would then share the folder.
    eng.reset();
    engine::EngineOptions o;
    o.dataPath = dir.string();
    o.seeded = true;
    eng = std::make_unique<engine::Engine>(o);
    world = std::make_shared<engine::PhysicsWorld>();
    eng->Provide(world);
    app::MainScene s = app::BuildMainScene(*eng, false);
    // Has to sit between build and start: StartMainScene can run the whole of start-up by itself,
    // so a later change would miss it.
    s.ad->set_reportReadyOnInitialize(sdkReadyAtOnce);
    app::StartMainScene(s);
    return s;
  }
  // The file once every save asked for so far has landed.
  nlohmann::json SavedRecord() const {
    // Saves land in the background, so reading at once could find an older record. A missing file
    // makes the parse throw.
    if (MainManager* main = eng ? eng->scene().FindObjectOfType<MainManager>() : nullptr; main && main->data())
      main->data()->user.WaitForSaves();
    std::ifstream in(dir / UserData::kPath);
    return nlohmann::json::parse(in);
  }
  void WriteRecord(const std::string& json) {
    fs::create_directories((dir / UserData::kPath).parent_path());
    std::ofstream(dir / UserData::kPath) << json;
  }
  void Frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) eng->Frame(dt);
  }

  fs::path dir;
  std::unique_ptr<engine::Engine> eng;
  std::shared_ptr<engine::PhysicsWorld> world;
};

TEST_F(StartupTest, ReturningPlayerReachesTheGameInsideInitialize) {
  WriteRecord(R"({"canSkipGdprCheck":true,"test0":"Ketch83Sort"})");
  engine::LogCapture log;
  app::MainScene s = Launch(false);  // the SDK is not even ready: the gate is skipped
  EXPECT_EQ(eng->time().frameCount(), 0);
  EXPECT_TRUE(s.game->gameStarted());
  EXPECT_FALSE(s.main->data()->process.initialize);
  EXPECT_FALSE(s.ui->blackCover()->activeSelf()) << "the black cover is hidden again";
  EXPECT_EQ(GameManager::instance(), s.game);
  const std::vector<std::string> order = {"[MainManager.CoInitialize]", "[MainManager.CoStartGame]",
                                          "[GameManager.CoStartGame]"};
  size_t at = 0;
  // Matches the expected lines as a subsequence: others may come between, but the order must hold.
  // Were the second logged before the first, at would stop at 1.
  for (const auto& line : log.lines())
    if (at < order.size() && line.text == order[at]) ++at;
  EXPECT_EQ(at, order.size()) << "start-up lines in order";
}

TEST_F(StartupTest, ConsentNeededShowsTheDialogOnceAndSavesBothFlags) {
  app::MainScene s = Launch(false);
  Frames(3);
  EXPECT_FALSE(s.game->gameStarted()) << "waits for the SDK";
  EXPECT_TRUE(s.ui->blackCover()->activeSelf());
  s.ad->ReportSdkState(true, GdprConsent::Needed);
  Frames(3);
  auto dialogs = s.ui->gdprParent()->GetComponentsInChildren<GdprDialog>();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_FALSE(s.game->gameStarted());
  dialogs[0]->Accept();
  Frames(1);
  EXPECT_TRUE(s.game->gameStarted());
  EXPECT_EQ(SavedRecord()["canSkipGdprCheck"], true);
  EXPECT_EQ(SavedRecord()["gdprAccepted"], true);

  app::MainScene again = Launch(false);
  EXPECT_TRUE(again.game->gameStarted()) << "the next start skips the gate";
}

TEST_F(StartupTest, ConsentNotNeededIsSavedAndUndecidedChangesNothing) {
  app::MainScene s = Launch(false);
  s.ad->ReportSdkState(true, GdprConsent::Undecided);
  Frames(1);
  EXPECT_TRUE(s.game->gameStarted());
  // Undecided lets the game start but stores no answer, so the launch below goes through the gate
  // again.
  EXPECT_EQ(SavedRecord()["canSkipGdprCheck"], false);

  app::MainScene t = Launch(false);
  t.ad->ReportSdkState(true, GdprConsent::NotNeeded);
  Frames(1);
  EXPECT_TRUE(t.game->gameStarted());
  EXPECT_EQ(SavedRecord()["canSkipGdprCheck"], true);
  EXPECT_EQ(SavedRecord()["gdprAccepted"], false);
}

TEST_F(StartupTest, ConsentFoundNeededAfterASkippedGateIsAskedAgainNextStart) {
  WriteRecord(R"({"canSkipGdprCheck":true,"gdprAccepted":false})");
  app::MainScene s = Launch(false);
  ASSERT_TRUE(s.game->gameStarted());
  Frames(2);
  // The game did not wait for the SDK here, but the ads do.
  EXPECT_FALSE(s.ad->adsStarted());
  s.ad->ReportSdkState(true, GdprConsent::Needed);
  Frames(1);
  EXPECT_TRUE(s.ad->adsStarted());
  EXPECT_TRUE(s.ad->bannerStarted());
  EXPECT_EQ(SavedRecord()["canSkipGdprCheck"], false);
}

TEST_F(StartupTest, PlayTimeCountsOnlyAfterStartUp) {
  app::MainScene s = Launch(false);
  Frames(30);
  EXPECT_EQ(s.main->data()->user.totalPlayTime, 0.0) << "no play time while starting";
  s.ad->ReportSdkState(true, GdprConsent::NotNeeded);
  Frames(1);  // the frame that finishes start-up counts nothing either
  EXPECT_EQ(s.main->data()->user.totalPlayTime, 0.0);
  Frames(60);
  // 60 frames of 1/60 s add 1 s; at scale 0.5 the next 60 add only 0.5 s.
  EXPECT_NEAR(s.main->data()->user.totalPlayTime, 1.0, 1e-4);
  eng->time().set_timeScale(0.5f);
  Frames(60);
  EXPECT_NEAR(s.main->data()->user.totalPlayTime, 1.5, 1e-4) << "scaled time";
}

TEST_F(StartupTest, FixedStepAdvancesPhysicsScaledByTheGamesOwnFactor) {
  struct Case {
    float engineScale, physicsScale;
    long steps;
    double simulated;
  };
  // One second of frames of 0.02 s.
  for (Case c : {Case{1, 1, 50, 1.0}, Case{0, 1, 0, 0.0}, Case{0.2f, 0.2f, 10, 0.04}}) {
    app::MainScene s = Launch(true);
    // The engine scale sets how many steps run, the game's factor how much each one simulates.
    // With both at 0.2, one second of frames is 0.2 s of scaled time: 10 steps of 0.02 s, each
    // simulating 0.004 s, so 0.04 s in all.
    eng->time().set_timeScale(c.engineScale);
    s.main->data()->game.physicsTimeScale = c.physicsScale;
    Frames(50, 0.02f);
    EXPECT_EQ(world->stepCount(), c.steps) << "engine scale " << c.engineScale;
    EXPECT_NEAR(world->simulatedTime(), c.simulated, 1e-5) << "engine scale " << c.engineScale;
  }
}

}  // namespace
