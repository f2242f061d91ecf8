#pragma once
// The whole game, headless, on a record that has just reached the first level of a set, with a
// human-limited bot tapping through the input state; and helpers to watch the game as a test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/game_session.h"
#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "game/camera/camera_manager.h"
#include "game/combat/player.h"
#include "game/data/data.h"
#include "game/data/user_data.h"
#include "game/debug/human_bot.h"
#include "game/flow/game_manager.h"

namespace balance_test {

namespace fs = std::filesystem;

// A folder of this process and test alone: ctest runs tests side by side.
inline fs::path PrivateDir(const std::string& what) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "tidefire-balance-" + what + "-" + std::to_string(::getpid());
  if (info) name += std::string("-") + info->test_suite_name() + "-" + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  return fs::temp_directory_path() / name;
}

class BotSession {
 public:
  BotSession(std::optional<HumanProfile> profile, unsigned seed, const std::string& levelSet = "Ketch83")
      : dir_(PrivateDir("session")) {
    fs::remove_all(dir_);
    fs::create_directories((dir_ / UserData::kPath).parent_path());
    std::ofstream(dir_ / UserData::kPath) << R"({"canSkipGdprCheck":true,"level":0,"test0":"Ketch83Default"})";
    app::GameSessionOptions o;
    o.dataDir = dir_.string();
    o.seed = seed;
    o.remoteValues = (dir_ / "none.json").string();
    o.levelSet = levelSet;
    session_ = std::make_unique<app::GameSession>(o);
    bot_ = std::make_unique<HumanBot>(session_->engine(), std::move(profile));
    HumanBot* bot = bot_.get();
    session_->engine().AddHook(engine::FramePhase::Events, [bot] { bot->Step(); });
    session_->Start();
  }
  ~BotSession() {
    bot_.reset();
    session_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void Frame() { session_->RunFrame(); }
  engine::Engine& engine() { return session_->engine(); }
  HumanBot& bot() { return *bot_; }
  GameManager& game() { return *session_->scene().game; }
  LevelData& level() { return game().data()->game.level; }
  Player* user() { return level().player.get(); }
  engine::Camera& camera() { return *game().camera()->mainCamera(); }
  double now() { return engine().time().realtimeSinceStartupAsDouble(); }
  // The game lets the player act: the level's play loop runs, no advert shows, the clock runs.
  bool PlayOpen() {
    const Data* d = game().data();
    return d && level().loop() && level().effectEnabled && !d->game.process.interstitial &&
           engine().time().timeScale() > 0;
  }
  // Some living enemy's body is on the screen.
  bool EnemyOnScreen() {
    const engine::Screen& s = engine::Screen::Of(engine());
    for (const auto& e : level().enemies)
      if (Player* p = e.get(); p && !p->isKilled() && p->rigidbody()) {
        const engine::Vector3 at = camera().WorldToScreenPoint(p->rigidbody()->position());
        if (at.z > 0 && at.x >= 0 && at.y >= 0 && at.x < static_cast<float>(s.width()) &&
            at.y < static_cast<float>(s.height()))
          return true;
      }
    return false;
  }

 private:
  fs::path dir_;
  std::unique_ptr<app::GameSession> session_;
  std::unique_ptr<HumanBot> bot_;
};

// A profile with every limit given, spreads off so that its delays are exact.
inline HumanProfile Exact(float reactionS, float aimErrorPx, float tapsPerSecond = 3) {
  HumanProfile p;
  p.name = "exact";
  p.reactionMeanS = reactionS;
  p.reactionSpreadS = 0;
  p.aimErrorPx = aimErrorPx;
  p.tapsPerSecond = tapsPerSecond;
  p.lapseChance = 0;
  return p;
}

}  // namespace balance_test
