// The first level's hint, in the whole game headless: a new player sees the hand pressing on the
// first living enemy until the first tap; a returning player never sees it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/game_session.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input_state.h"
#include "engine/render/camera.h"
#include "game/camera/camera_manager.h"
#include "game/combat/player.h"
#include "game/data/data.h"
#include "game/data/user_data.h"
#include "game/flow/game_manager.h"
#include "game/ui/tutorial_hand.h"

namespace fs = std::filesystem;

namespace {

// A headless game from the given save record, in its own data folder.
class Game {
 public:
  Game(const std::string& tag, const std::string& record)
      : dir_(fs::temp_directory_path() / ("tidefire-hint-" + std::to_string(::getpid()) + "-" + tag)) {
    fs::remove_all(dir_);
    fs::create_directories((dir_ / UserData::kPath).parent_path());
    std::ofstream(dir_ / UserData::kPath) << record;
    app::GameSessionOptions o;
    o.dataDir = dir_.string();
    o.seed = 5;
    o.remoteValues = (dir_ / "none.json").string();
    session_ = std::make_unique<app::GameSession>(o);
    session_->Start();
    hint_ = session_->engine().scene().FindObjectOfType<TutorialHand>();
  }
  ~Game() {
    session_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void Frame() { session_->RunFrame(); }
  TutorialHand* hint() { return hint_; }
  Data& data() { return *session_->scene().game->data(); }
  bool playOpen() { return data().game.level.currentLevel && data().game.level.loop(); }
  engine::InputState& input() { return session_->host().input(); }
  // Where the first living enemy's hips are on the screen now.
  engine::Vector3 FirstEnemyOnScreen() {
    const engine::Camera* camera = session_->scene().game->camera()->mainCamera();
    for (const auto& ref : data().game.level.enemies)
      if (Player* enemy = ref.get(); enemy && !enemy->isKilled() && enemy->rigidbody())
        return camera->WorldToScreenPoint(enemy->rigidbody()->position());
    return {-1, -1, -1};
  }
  // Whether either of the hint's images is drawn.
  bool anyImageActive() {
    engine::Transform* t = hint_->transform();
    return t->Find("Hand")->gameObject()->activeInHierarchy() || t->Find("Ring")->gameObject()->activeInHierarchy();
  }
  engine::Vector3 ringPosition() { return hint_->transform()->Find("Ring")->position(); }

 private:
  fs::path dir_;
  std::unique_ptr<app::GameSession> session_;
  TutorialHand* hint_ = nullptr;
};

TEST(TutorialHand, ShowsOverTheFirstEnemyUntilTheFirstTapOfANewPlayer) {
  Game game("new", R"({"canSkipGdprCheck":true,"level":0,"test0":"Ketch83Default"})");
  ASSERT_NE(game.hint(), nullptr);
  int frame = 0;
  for (; frame < 60 * 10 && !game.hint()->showing(); ++frame) game.Frame();
  ASSERT_TRUE(game.hint()->showing()) << "no hint within ten seconds of the start";
  EXPECT_TRUE(game.playOpen());

  // For two seconds it keeps pressing where the enemy is on the screen this frame (within a pixel:
  // the rig may still ease the camera after the hint has placed itself).
  for (int i = 0; i < 120; ++i) {
    game.Frame();
    ASSERT_TRUE(game.hint()->showing()) << "hidden without a tap, " << i << " frames on";
    const engine::Vector3 enemy = game.FirstEnemyOnScreen();
    const engine::Vector3 ring = game.ringPosition();
    ASSERT_NEAR(ring.x, enemy.x, 1.0f) << i << " frames on";
    ASSERT_NEAR(ring.y, enemy.y, 1.0f) << i << " frames on";
    ASSERT_GT(enemy.z, 0);
  }
  EXPECT_TRUE(game.anyImageActive());

  // A tap anywhere (here on the enemy, as asked) puts it away for the rest of the level.
  const engine::Vector3 at = game.FirstEnemyOnScreen();
  game.input().InjectMouseButton(0, true, {at.x, at.y});
  game.Frame();
  game.input().InjectMouseButton(0, false, {at.x, at.y});
  for (int i = 0; i < 180; ++i) {
    game.Frame();
    EXPECT_FALSE(game.hint()->showing()) << i << " frames after the tap";
    EXPECT_FALSE(game.anyImageActive()) << i << " frames after the tap";
  }
}

TEST(TutorialHand, AReturningPlayerNeverSeesIt) {
  Game game("returning", R"({"canSkipGdprCheck":true,"level":1,"totalClearLevel":1,"test0":"Ketch83Default"})");
  ASSERT_NE(game.hint(), nullptr);
  int open = 0;
  for (int frame = 0; frame < 60 * 8; ++frame) {
    game.Frame();
    if (game.playOpen()) ++open;
    ASSERT_FALSE(game.hint()->showing()) << "at frame " << frame;
    ASSERT_FALSE(game.anyImageActive()) << "at frame " << frame;
  }
  EXPECT_GT(open, 60) << "the level never ran";
}

}  // namespace
