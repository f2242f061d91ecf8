// The endless level loop on the whole main scene: placement of interstitials by group, the weapon
// list and reward routines, retry, boss rewards, the review at ten clears, and deaths in the water.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/main_scene.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/combat/debris.h"
#include "game/combat/player_manager.h"
#include "engine/platform/input_state.h"
#include "game/combat/player.h"
#include "game/combat/gun_base.h"
#include "game/level/level_manager.h"
#include "game/data/data.h"
#include "game/flow/game_manager.h"
#include "game/flow/main_manager.h"
#include "game/input/bd_button.h"
#include "game/level/level.h"
#include "game/ui/game_ui_manager.h"
#include "game/ui/gun_list.h"

namespace fs = std::filesystem;

namespace {

class LevelLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tidefire-loop-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
  }
  void TearDown() override {
    eng.reset();
    fs::remove_all(dir);
  }
  void Launch(const std::string& record, unsigned seed = 11) {
    // The previous game goes first: its last saves land before the new record is written.
    scene = {};
    data = nullptr;
    eng.reset();
    fs::create_directories((dir / UserData::kPath).parent_path());
    std::ofstream(dir / UserData::kPath) << record;
    engine::EngineOptions o;
    o.dataPath = dir.string();
    o.seeded = true;
    o.seed = seed;
    eng = std::make_unique<engine::Engine>(o);
    eng->Provide(std::make_shared<engine::PhysicsWorld>());
    engine::InputState::Install(*eng);
    scene = app::BuildMainScene(*eng);
    data = scene.main->data();
  }
  // The fighters stand pinned in place and hold their fire, so that only the test decides who
  // falls and the fighting draws nothing from the shared random generator that the stand-in
  // advertising service also draws from: the loop's own paths are what is tested here, not the
  // fighting.
  void PinFighters() {
    if (!scene.player || !scene.player->playerParent()) return;
    for (engine::Rigidbody* body : scene.player->playerParent()->GetComponentsInChildren<engine::Rigidbody>(true))
      if (!body->isKinematic()) body->set_isKinematic(true);
    for (auto& e : data->game.level.enemies)
      if (Player* enemy = e.get()) enemy->StopAutoShoot();
  }
  void Frame() {
    PinFighters();
    eng->Frame(1.0f / 60);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Runs frames until `done` holds; false after `limit` frames.
  bool RunUntil(const std::function<bool()>& done, int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  int LevelsEnded() const { return scene.game->levelsEnded(); }
  // Plays until the current level has run its loop for a while (intro and any start interstitial over).
  void ReachPlay() {
    ASSERT_TRUE(RunUntil([&] { return data->game.level.effectEnabled && !data->game.process.interstitial; }));
  }
  void ClearByKillingEnemies() {
    for (auto& e : data->game.level.enemies)
      if (Player* p = e.get()) p->OnKilled();
  }

  fs::path dir;
  std::unique_ptr<engine::Engine> eng;
  app::MainScene scene;
  Data* data = nullptr;
};

struct Placement {
  const char* group;
  bool atStart, afterClear, afterFail;
};

// The stand-in advertising service fails one show in twenty, drawing from the shared generator;
// with this seed every show of the three runs goes through, so that each count is the placement's.
constexpr unsigned kEveryShowSucceeds = 12;

TEST_F(LevelLoopTest, InterstitialPlacementFollowsTheGroup) {
  const Placement table[] = {
      {"Ketch83Default", true, false, true},
      {"Ketch83Default_LevelClearAd", false, true, true},
      {"Ketch83Default_AdDouble", true, true, true},
  };
  for (const Placement& p : table) {
    Launch(std::string(R"({"canSkipGdprCheck":true,"level":2,"test0":")") + p.group + "\"}", kEveryShowSucceeds);
    // The first level starts before the advertisement SDK has loaded anything: retry once the
    // interstitial is loaded, so that the next start can show one.
    ReachPlay();
    Frames(300);
    auto click = std::make_unique<engine::PointerEventData>();
    scene.gameUi->activeRetryButton()->OnPointerClick(*click);
    ASSERT_TRUE(RunUntil([&] { return LevelsEnded() == 1; })) << p.group;
    // A level-start interstitial holds the level for a second with the interstitial flag up.
    bool startAdWanted = false;
    ASSERT_TRUE(RunUntil([&] {
      startAdWanted = startAdWanted || data->game.process.interstitial;
      return data->game.level.effectEnabled && !data->game.process.interstitial;
    }));
    EXPECT_EQ(startAdWanted, p.atStart) << p.group << " at the level start";
    Frames(300);
    int afterStart = data->user.totalStartAd;

    ClearByKillingEnemies();
    ASSERT_TRUE(RunUntil([&] { return LevelsEnded() == 2; })) << p.group;
    int afterClear = data->user.totalStartAd;
    EXPECT_EQ(afterClear - afterStart, p.afterClear ? 1 : 0) << p.group << " after a clear";

    ReachPlay();
    Frames(300);
    int beforeFail = data->user.totalStartAd;
    if (Player* me = data->game.level.player.get()) me->OnKilled();
    ASSERT_TRUE(RunUntil([&] { return LevelsEnded() == 3; })) << p.group;
    EXPECT_EQ(data->user.totalStartAd - beforeFail, p.afterFail ? 1 : 0) << p.group << " after a failure";
    EXPECT_EQ(data->user.totalFailLevel, 1);
  }
}

TEST_F(LevelLoopTest, ClearingAdvancesFailingKeepsAndRetryReplaysTheLevel) {
  Launch(R"({"canSkipGdprCheck":true,"level":3,"test0":"Ketch83Default_LevelClearAd"})");
  ReachPlay();
  EXPECT_EQ(data->user.totalStartLevel, 1);
  auto click = std::make_unique<engine::PointerEventData>();
  scene.gameUi->activeRetryButton()->OnPointerClick(*click);
  ASSERT_TRUE(RunUntil([&] { return LevelsEnded() == 1; }));
  ReachPlay();
  EXPECT_EQ(data->user.level, 3) << "a retry plays the same index";
  EXPECT_EQ(data->user.totalStartLevel, 2);

  if (Player* me = data->game.level.player.get()) me->OnKilled();
  ASSERT_TRUE(RunUntil([&] { return LevelsEnded() == 2; }));
  EXPECT_EQ(data->user.level, 3) << "a failure keeps the index";

  ReachPlay();
  ClearByKillingEnemies();
  ASSERT_TRUE(RunUntil([&] { return LevelsEnded() == 3; }));
  EXPECT_EQ(data->user.level, 4);
  EXPECT_EQ(data->user.totalClearLevel, 1);
}

// The fighters, their guns and the level of the next level start are copied ahead, asleep:
// making them draws nothing from the shared generator and wakes nothing, and the start then takes
// them, placed exactly where fresh copies stood.
TEST_F(LevelLoopTest, TheNextStartsFightersAreCopiedAheadAsleepAndTakenAsTheyWouldBeMade) {
  Launch(R"({"canSkipGdprCheck":true,"level":3,"test0":"Ketch83Default_LevelClearAd"})");
  struct Pose {
    engine::Vector3 position;
    engine::Quaternion rotation;
  };
  auto poses = [&] {
    std::vector<Pose> out;
    std::vector<engine::Ref<Player>> all = data->game.level.enemies;
    all.insert(all.begin(), data->game.level.player);
    for (auto& p : all)
      if (Player* f = p.get()) out.push_back({f->transform()->position(), f->transform()->rotation()});
    return out;
  };
  const std::vector<Pose> fresh = poses();  // the first start makes its copies on the spot
  ASSERT_GE(fresh.size(), 2u);
  ReachPlay();

  const engine::Twister32 generatorBefore = eng->random().generator();
  const std::vector<engine::GameObject*> rootsBefore = eng->scene().rootObjects();
  scene.player->PrepareNextLevel();
  scene.level->PlanNextLevel(*data, *scene.levelAsset);
  EXPECT_TRUE(scene.level->PrepareOneCopy());
  EXPECT_FALSE(scene.level->PrepareOneCopy()) << "one level copy outside drone mode";
  EXPECT_TRUE(eng->random().generator() == generatorBefore) << "no random draw";
  std::vector<engine::GameObject*> prepared, guns, levels;
  for (engine::GameObject* o : eng->scene().rootObjects())
    if (std::find(rootsBefore.begin(), rootsBefore.end(), o) == rootsBefore.end()) {
      if (o->GetComponent<Player>()) prepared.push_back(o);
      else if (o->GetComponent<GunBase>()) guns.push_back(o);
      else if (o->GetComponent<Level>()) levels.push_back(o);
      else ADD_FAILURE() << o->name() << " made ahead, and neither a fighter, a gun nor a level";
    }
  EXPECT_EQ(prepared.size(), fresh.size()) << "one copy per fighter of the last start";
  EXPECT_EQ(guns.size(), fresh.size()) << "one gun per fighter";
  ASSERT_EQ(levels.size(), 1u);
  for (const auto* list : {&prepared, &guns, &levels})
    for (engine::GameObject* o : *list)
      for (engine::Component* c : o->GetComponentsInChildren<engine::Component>(true))
        EXPECT_FALSE(c->isActiveAndEnabled()) << o->name() << ": asleep, so it has no body in the world";

  auto click = std::make_unique<engine::PointerEventData>();
  scene.gameUi->activeRetryButton()->OnPointerClick(*click);
  ASSERT_TRUE(RunUntil([&] { return LevelsEnded() == 1; }));
  ASSERT_TRUE(RunUntil([&] { return data->game.level.player && data->game.level.player->gameObject()->activeSelf(); }));
  const std::vector<Pose> taken = poses();
  ASSERT_EQ(taken.size(), fresh.size());
  for (size_t i = 0; i < taken.size(); ++i) {
    EXPECT_EQ(taken[i].position, fresh[i].position) << "fighter " << i;
    EXPECT_EQ(taken[i].rotation, fresh[i].rotation) << "fighter " << i;
  }
  std::vector<engine::GameObject*> fighters;
  for (auto& e : data->game.level.enemies) fighters.push_back(e->gameObject());
  fighters.push_back(data->game.level.player->gameObject());
  for (engine::GameObject* f : fighters) {
    EXPECT_NE(std::find(prepared.begin(), prepared.end(), f), prepared.end()) << f->name() << " was prepared ahead";
    const Player* p = f->GetComponent<Player>();
    ASSERT_TRUE(p && p->gun());
    EXPECT_NE(std::find(guns.begin(), guns.end(), p->gun()->gameObject()), guns.end()) << "its gun was prepared ahead";
  }
  ASSERT_TRUE(data->game.level.currentLevel);
  EXPECT_EQ(data->game.level.currentLevel->gameObject(), levels.front()) << "the level was prepared ahead";
  EXPECT_TRUE(levels.front()->activeInHierarchy());
}

// A level clear makes the next level's debris ahead: the next start finds every piece its breakers
// ask for waiting, and the breakers of the level that leaves ask for none.
TEST_F(LevelLoopTest, TheNextStartsDebrisWaitsAheadAndTheLeavingLevelAsksForNone) {
  Launch(R"({"canSkipGdprCheck":true,"level":0,"test0":"Ketch83Default_LevelClearAd"})");
  DebrisPool& pool = DebrisPool::Of(*eng);
  struct Pieces {
    std::size_t beforeStart = 0, afterStart = 0;
  };
  // Clears the level and plays into the next one's start.
  auto clearAndStartNext = [&]() -> Pieces {
    Pieces p;
    ReachPlay();
    const int ended = LevelsEnded();
    ClearByKillingEnemies();
    EXPECT_TRUE(RunUntil([&] {
      if (LevelsEnded() > ended) return true;
      p.beforeStart = pool.pieces();
      return false;
    }));
    p.afterStart = pool.pieces();
    return p;
  };
  ASSERT_EQ(pool.pieces(), 0u) << "the first level has nothing to break";
  const Pieces first = clearAndStartNext();  // into a level with a TNT crate
  EXPECT_GT(first.beforeStart, 0u) << "made while the clear played";
  EXPECT_EQ(first.afterStart, first.beforeStart) << "the start made no pieces of its own";
  clearAndStartNext();                        // into a level with a breakable block
  const Pieces third = clearAndStartNext();  // from it into another such level
  ASSERT_EQ(data->user.level, 3);
  EXPECT_EQ(third.afterStart, third.beforeStart) << "the leaving level's block asked for no pieces";
}

TEST_F(LevelLoopTest, WeaponListStopsTheClockWhileItIsOpen) {
  Launch(R"({"canSkipGdprCheck":true,"level":1,"test0":"Ketch83Default_LevelClearAd"})");
  ReachPlay();
  auto click = std::make_unique<engine::PointerEventData>();
  scene.gameUi->activeWeaponButton()->OnPointerClick(*click);
  int lists = scene.gameUi->gunLists;
  Frames(1);
  EXPECT_EQ(scene.gameUi->gunLists, lists + 1);
  EXPECT_EQ(eng->time().timeScale(), 0) << "game time frozen while the list is open";
  Frames(60);  // the list has slid in
  EXPECT_EQ(eng->time().timeScale(), 0) << "the list stays open until it is closed";
  scene.gameUi->gunList()->closeButton()->OnPointerClick(*click);
  Frames(60);
  EXPECT_EQ(eng->time().timeScale(), 1) << "restored when it closes";
}

TEST_F(LevelLoopTest, BossRewardsTheNextGunNotOwned) {
  struct Case {
    const char* guns;
    GunType expected;
  };
  for (Case c : {Case{"[0]", GunType::MachineGun}, Case{"[0,1]", GunType::ShotGun}}) {
    // Level index 4 of the sorted set is a boss level in every block of five.
    Launch(std::string(R"({"canSkipGdprCheck":true,"level":4,"test0":"Ketch83Sort","gunTypes":)") + c.guns + "}");
    ReachPlay();
    Level* current = data->game.level.currentLevel.get();
    ASSERT_NE(current, nullptr);
    ClearByKillingEnemies();
    ASSERT_TRUE(RunUntil([&] { return scene.gameUi->rewardScreens > 0; }));
    EXPECT_EQ(scene.gameUi->lastReward.rewardType, RewardType::Guns);
    EXPECT_EQ(scene.gameUi->lastReward.gunType, c.expected) << c.guns;
  }
}

TEST_F(LevelLoopTest, NonBossLevelEndsWithoutReward) {
  Launch(R"({"canSkipGdprCheck":true,"level":0,"test0":"Ketch83Sort"})");
  ReachPlay();
  Level* current = data->game.level.currentLevel.get();
  ASSERT_NE(current, nullptr);
  current->rewardType = RewardType::Skin;
  ClearByKillingEnemies();
  ASSERT_TRUE(RunUntil([&] { return LevelsEnded() == 1; }));
  EXPECT_EQ(scene.gameUi->rewardScreens, 0);
}

TEST_F(LevelLoopTest, ReviewIsAskedAtExactlyTenClears) {
  engine::LogCapture log;
  Launch(R"({"canSkipGdprCheck":true,"level":2,"totalClearLevel":10,"test0":"Ketch83Default_LevelClearAd"})");
  ReachPlay();
  EXPECT_TRUE(log.Contains("[ReviewManager.CoReview]")) << "the review routine ran at this level start";
  eng.reset();
  engine::LogCapture later;
  Launch(R"({"canSkipGdprCheck":true,"level":2,"totalClearLevel":11,"test0":"Ketch83Default_LevelClearAd"})");
  ReachPlay();
  EXPECT_FALSE(later.Contains("[ReviewManager.CoReview]")) << "eleven clears: no review";
}

TEST_F(LevelLoopTest, KillingThePlayerFailsAndTheLastEnemyClears) {
  Launch(R"({"canSkipGdprCheck":true,"level":2,"test0":"Ketch83Default_LevelClearAd"})");
  ReachPlay();
  auto& enemies = data->game.level.enemies;
  ASSERT_GE(enemies.size(), 2u);
  enemies[0]->OnKilled();
  EXPECT_FALSE(data->game.level.cleared) << "another enemy still stands";
  EXPECT_FALSE(enemies[0]->gameObject()->activeSelf()) << "a fallen character is hidden";
  EXPECT_TRUE(data->game.level.sharkEating) << "the shark is sent";
  for (auto& e : enemies) e->OnKilled();
  EXPECT_TRUE(data->game.level.cleared);
}

}  // namespace
