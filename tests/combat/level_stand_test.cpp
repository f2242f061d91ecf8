// Every shipped level on the whole main scene: its enemies stand half a minute on their towers
// firing at the user without one of them falling; and a user who does nothing loses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/main_scene.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/input_state.h"
#include "game/combat/bullet.h"
#include "game/combat/fighter_balance.h"
#include "game/combat/player_manager.h"
#include "game/combat/player.h"
#include "game/data/data.h"
#include "game/data/user_data.h"
#include "game/flow/main_manager.h"
#include "game/level/level_asset_manager.h"

namespace fs = std::filesystem;

namespace {

// The main scene started at level `index` of `levelSet` for a returning player.
class LevelRun {
 public:
  LevelRun(const std::string& levelSet, int index, unsigned seed = 11) {
    dir_ = fs::temp_directory_path() /
           ("tidefire-levels-" + std::to_string(::getpid()) + "-" + levelSet + "-" + std::to_string(index));
    fs::remove_all(dir_);
    fs::create_directories((dir_ / UserData::kPath).parent_path());
    std::ofstream(dir_ / UserData::kPath) << R"({"canSkipGdprCheck":true,"level":)" << index << "}";
    engine::EngineOptions o;
    o.dataPath = dir_.string();
    o.seeded = true;
    o.seed = seed;
    eng_ = std::make_unique<engine::Engine>(o);
    eng_->Provide(std::make_shared<engine::PhysicsWorld>());
    engine::InputState::Install(*eng_);
    scene_ = app::BuildMainScene(*eng_, false);
    scene_.levelAsset->set_overrideConstantName(levelSet);
    app::StartMainScene(scene_);
  }
  ~LevelRun() {
    eng_.reset();
    fs::remove_all(dir_);
  }
  LevelData& level() { return scene_.main->data()->game.level; }
  engine::GameObject* bullets() { return scene_.player->bulletParent(); }
  void Frame() { eng_->Frame(1.0f / 60); }
  // Frames until the level is in play (its characters placed and started); false if it never is.
  bool UntilPlaying() {
    for (int i = 0; i < 60 * 60; ++i) {
      if (level().effectEnabled && level().player && !level().enemies.empty()) return true;
      Frame();
    }
    return false;
  }

 private:
  fs::path dir_;
  std::unique_ptr<engine::Engine> eng_;
  app::MainScene scene_;
};

struct ShippedLevel {
  const char* set;
  int index;
};
void PrintTo(const ShippedLevel& l, std::ostream* os) { *os << l.set << " level " << l.index + 1; }

std::vector<ShippedLevel> ShippedLevels() {
  std::vector<ShippedLevel> all;
  // Ketch83_Sort plays the Ketch83 files in another order.
  for (const char* set : {"Default", "Ketch83"})
    for (int i = 0; i < 20; ++i) all.push_back({set, i});
  return all;
}

class EveryLevel : public ::testing::TestWithParam<ShippedLevel> {};

TEST_P(EveryLevel, EnemiesStandThirtySecondsFiring) {
  LevelRun run(GetParam().set, GetParam().index);
  ASSERT_TRUE(run.UntilPlaying());
  // The user's fighter stays the enemies' target, standing: its kill test is off (so the level has
  // no fail ending) and its poise comes back at once after every hit.
  Player* user = run.level().player.get();
  user->set_enabled(false);
  auto* userBalance = user->GetComponent<FighterBalance>();
  ASSERT_NE(userBalance, nullptr);
  userBalance->settings.wear = 0;
  userBalance->settings.recoverDelay = 0;
  userBalance->settings.recoverRate = 1e6f;

  std::vector<engine::Ref<Player>> enemies = run.level().enemies;
  std::vector<int> shots(enemies.size(), 0);
  std::vector<engine::Ref<Bullet>> seen;
  for (int f = 0; f < 30 * 60; ++f) {
    run.Frame();
    // Every bullet lives a few frames at least: each new one is a shot of its shooter.
    for (engine::Transform* t : run.bullets()->transform()->children()) {
      Bullet* b = t->gameObject()->GetComponent<Bullet>();
      if (!b || std::any_of(seen.begin(), seen.end(), [b](const engine::Ref<Bullet>& r) { return r.get() == b; }))
        continue;
      seen.emplace_back(b);
      for (size_t i = 0; i < enemies.size(); ++i)
        if (b->shooter() == enemies[i].get()) ++shots[i];
    }
    std::erase_if(seen, [](const engine::Ref<Bullet>& r) { return !r; });
  }
  ASSERT_TRUE(run.level().loop()) << "the level ended";
  for (size_t i = 0; i < enemies.size(); ++i) {
    Player* enemy = enemies[i].get();
    ASSERT_NE(enemy, nullptr) << i;
    EXPECT_FALSE(enemy->isKilled()) << "enemy " << i;
    EXPECT_FALSE(enemy->GetComponent<FighterBalance>()->lost()) << "enemy " << i;
    EXPECT_GE(shots[i], 4) << "enemy " << i << " fired";
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryLevel, ::testing::ValuesIn(ShippedLevels()),
                         [](const ::testing::TestParamInfo<ShippedLevel>& param) {
                           return std::string(param.param.set) + "_" + std::to_string(param.param.index + 1);
                         });

// With no input at all, the enemies' fire throws the user's fighter into the sea: the first level
// of each set (the lightest, a single enemy but for the sorted set) ends in a failure.
class Idle : public ::testing::TestWithParam<const char*> {};

TEST_P(Idle, TheEnemiesWinTheFirstLevel) {
  LevelRun run(GetParam(), 0);
  ASSERT_TRUE(run.UntilPlaying());
  bool failed = false, cleared = false;
  for (int f = 0; f < 150 * 60 && !failed && !cleared; ++f) {
    run.Frame();
    failed = run.level().failed;
    cleared = run.level().cleared;
  }
  EXPECT_FALSE(cleared);
  EXPECT_TRUE(failed);
}

INSTANTIATE_TEST_SUITE_P(LevelSets, Idle, ::testing::Values("Default", "Ketch83", "Ketch83_Sort"));

}  // namespace
