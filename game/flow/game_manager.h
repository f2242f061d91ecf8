#pragma once
// Owns the game's managers and runs the game: an endless sequence of levels. Each level is one run
// of CoStartLevel: set-up, the camera intro, maybe a review request and an interstitial, the play
// loop until the level is cleared, failed or restarted, then the result screens and rewards.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/fresh_on_copy.h"
#include "engine/core/routine.h"

class Data;
class InputManager;
class AdManager;
class FirebaseManager;
class CameraManager;
class GameUiManager;
class EffectManager;
class LevelManager;
class LevelAssetManager;
class PlayerManager;
class DebugManager;
class VibrationManager;
class Review;
class Player;
namespace Tessel {
class SoundManager;
}

class GameManager : public engine::ComponentBase<GameManager> {
 public:
  GameManager();
  GameManager(const GameManager& other);
  ~GameManager() override;

  // The managers of the scene it runs.
  struct Links {
    engine::Ref<CameraManager> camera;
    engine::Ref<GameUiManager> ui;
    engine::Ref<EffectManager> effect;
    engine::Ref<LevelManager> level;
    engine::Ref<LevelAssetManager> levelAsset;
    engine::Ref<PlayerManager> player;
    engine::Ref<DebugManager> debug;
  };

  void Setup(const Links& links);
  void Initialize(Data& data, InputManager& input, Tessel::SoundManager& sound, AdManager& ad,
                  FirebaseManager& firebase);
  // Starts a new run and plays levels one after another, for ever.
  engine::Routine CoStartGame(Data& data);
  engine::Routine CoStartLevel(Data& data);
  engine::Routine CoShowInterstitial();
  // A character fell into the water.
  void KillCharacter(Player& player);

  // The one game manager, set by Initialize; cleared when it is destroyed.
  static GameManager* instance() { return instance_; }
  Data* data() const { return _data; }
  Tessel::SoundManager* sound() const { return _sound; }
  AdManager* ad() const { return _ad; }
  VibrationManager* vibration() const { return _vibration.value.get(); }
  CameraManager* camera() const { return _camera.get(); }
  GameUiManager* ui() const { return _ui.get(); }
  LevelAssetManager* levelAsset() const { return _levelAsset.get(); }
  PlayerManager* player() const { return _player.get(); }
  LevelManager* level() const { return _level.get(); }
  EffectManager* effect() const { return _effect.get(); }
  DebugManager* debug() const { return _debug.get(); }
  bool initialized() const { return _data != nullptr; }
  bool gameStarted() const { return gameStarted_; }
  // Levels played to their end in this run.
  int levelsEnded() const { return levelsEnded_; }

  void OnDestroy() override;
  // Makes one of the copies planned for the next level start, if any is left.
  void Update() override;

 private:
  void OnInterstitialBegin();
  // Plans the copies of characters, guns and level that the next level start (of user.level as
  // it is now) will take; Update makes them one a frame, and the next start finishes any left.
  void PlanNextLevel(Data& data);
  // Makes one planned copy; false when none is left.
  bool PrepareOneCopy();

  engine::Ref<CameraManager> _camera;
  engine::Ref<GameUiManager> _ui;
  engine::Ref<EffectManager> _effect;
  engine::Ref<LevelManager> _level;
  engine::Ref<LevelAssetManager> _levelAsset;
  engine::Ref<PlayerManager> _player;
  engine::Ref<DebugManager> _debug;

  Data* _data = nullptr;
  InputManager* _input = nullptr;
  Tessel::SoundManager* _sound = nullptr;
  engine::FreshOnCopy<std::unique_ptr<VibrationManager>> _vibration;
  AdManager* _ad = nullptr;
  FirebaseManager* _firebase = nullptr;
  engine::FreshOnCopy<std::unique_ptr<Review>> _review;
  bool gameStarted_ = false;
  bool preparing_ = false;  // planned copies are still to be made
  int levelsEnded_ = 0;

  // shared: the one game manager of the scene running on this thread (each engine runs on one thread)
  static thread_local GameManager* instance_;
};

// The fixed-order set-up calls and the two reward routines of the game run.
namespace GameManagerUtil {
void Initialize(Data& data, CameraManager& camera, LevelAssetManager& levelAsset, GameUiManager& ui,
                EffectManager& effect, LevelManager& level, PlayerManager& player, DebugManager& debug);
void StartGame(Data& data, CameraManager& camera, LevelAssetManager& levelAsset, GameUiManager& ui, LevelManager& level,
               PlayerManager& player);
engine::Routine CoStartSkinReward(Data& data, GameUiManager& ui, EffectManager& effect, AdManager& ad,
                                  FirebaseManager& firebase);
engine::Routine CoStartWeaponReward(Data& data, GameUiManager& ui, EffectManager& effect);
}  // namespace GameManagerUtil
