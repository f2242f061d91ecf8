#pragma once
// The one graph of game state handed to every manager.
#include <vector>

#include "engine/core/object.h"
#include "game/data/constant.h"
#include "game/data/user_data.h"

class Level;
class Player;

namespace engine {
class Random;
}

// True while start-up runs.
class ProcessData {
 public:
  bool initialize = false;
};

// Advertisement decisions of the run.
class AdData {
 public:
  bool interstitial = false;  // the current level may show an interstitial
  bool prevRewardAd = false;  // a rewarded advertisement was watched on the last reward screen
  bool debugHideInterstitial = false;
  bool debugHideBanner = false;

  // Decides whether the level now starting may show an interstitial (the test groups draw from
  // `random`).
  void StartLevel(const UserData& user, engine::Random& random);
};

// Transient flags of the run.
class GameProcess {
 public:
  bool interstitial = false;  // an interstitial is pending or showing
  bool nextLevel = false;     // the drone transition to the next level is running
};

// State of the level being played; replaced at every level start.
class LevelData {
 public:
  bool effectEnabled = false;
  engine::Ref<Level> currentLevel;
  engine::Ref<Level> nextLevel;
  engine::Ref<Player> player;
  std::vector<engine::Ref<Player>> enemies;
  bool cleared = false;
  bool failed = false;
  bool retry = false;
  bool sharkEating = false;

  // True while none of cleared, failed, retry is set.
  bool loop() const { return !cleared && !failed && !retry; }
};

// State of the current run.
class GameData {
 public:
  float physicsTimeScale = 1;
  AdData ad;
  LevelData level;
  GameProcess process;
  bool debugHideVibrationButton = false;

  void StartLevel(const UserData& user, engine::Random& random) { ad.StartLevel(user, random); }
};

enum class RewardType : int { None = 0, Guns = 1, Skin = 2 };

class Data {
 public:
  // New process and game state, then the player's record loaded (or created) from storage.
  Data();

  const Constant& constant;
  UserData user;
  ProcessData process;
  GameData game;

  // Wraps the level index at levelMax, counts the start, saves, then decides the level's interstitial.
  void StartLevel(int levelMax, engine::Random& random);
};
