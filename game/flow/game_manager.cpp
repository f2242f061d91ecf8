/*
 * Runs the game as nested routines: CoStartGame yields one CoStartLevel after another, and each of
 * those yields the screens, adverts and rewards of its level. The managers share state through
 * Data; KillCharacter, for example, reports a clear or a fail by setting flags in data.game.level,
 * which CoStartLevel reads. Setup must come first, then Initialize, then CoStartGame, since each
 * relies on pointers stored earlier. While a result screen plays, Update spreads the copying for
 * the next level over frames, and the next level start completes what is left.
 */
#include "game/flow/game_manager.h"

#include <algorithm>

#include "engine/core/block_pool.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/ads/ad_manager.h"
#include "game/analytics/firebase_manager.h"
#include "game/camera/camera_manager.h"
#include "game/combat/player.h"
#include "game/combat/player_manager.h"
#include "game/data/data.h"
#include "game/debug/debug_manager.h"
#include "game/dialogs/review.h"
#include "game/effects/vibration_manager.h"
#include "game/flow/manual_coroutine.h"
#include "game/level/level.h"
#include "game/level/level_asset_manager.h"
#include "game/level/level_manager.h"
#include "game/level/level_player.h"
#include "game/support/sound_manager.h"
#include "game/ui/effect_manager.h"
#include "game/ui/game_ui_manager.h"
#include "game/ui/reward_data.h"

thread_local GameManager* GameManager::instance_ = nullptr;

void GameManager::Setup(const Links& links) {
  _camera = links.camera;
  _ui = links.ui;
  _effect = links.effect;
  _level = links.level;
  _levelAsset = links.levelAsset;
  _player = links.player;
  _debug = links.debug;
}

// Defaulted here because the unique_ptr members need VibrationManager and Review as complete
// types, and the header only declares them.
GameManager::GameManager() = default;
GameManager::GameManager(const GameManager&) = default;
GameManager::~GameManager() = default;

void GameManager::OnDestroy() {
  // A newer manager may have registered itself already, and destroying an older one must not clear
  // that entry.
  if (instance_ == this) instance_ = nullptr;
}

void GameManager::Initialize(Data& data, InputManager& input, Tessel::SoundManager& sound, AdManager& ad,
                             FirebaseManager& firebase) {
  instance_ = this;
  _data = &data;
  _input = &input;
  _sound = &sound;
  _ad = &ad;
  _firebase = &firebase;
  _vibration.value = std::make_unique<VibrationManager>(&data, &engine());
  _review.value = std::make_unique<Review>(this, nullptr, nullptr);
  GameManagerUtil::Initialize(data, *_camera, *_levelAsset, *_ui, *_effect, *_level, *_player, *_debug);
}

engine::Routine GameManager::CoStartGame(Data& data) {
  engine::Log::Info("[GameManager.CoStartGame]");
  data.game = GameData();
  gameStarted_ = true;
  GameManagerUtil::StartGame(data, *_camera, *_levelAsset, *_ui, *_level, *_player);
  while (true) {
    co_yield CoStartLevel(data);
    ++levelsEnded_;
  }
}

// The plan is made for user.level as it stands, so after a clear or a fail the record has to be
// updated first, as CoStartLevel does with ClearLevel and FailLevel.
void GameManager::PlanNextLevel(Data& data) {
  _player->PlanNextLevel(_levelAsset->GetLevelPrefab(data.user.level), &data);
  _level->PlanNextLevel(data, *_levelAsset);
  preparing_ = true;
}

// The || stops at the first success, so a call makes at most one copy, and the level's copies
// begin only when the player manager has none left.
bool GameManager::PrepareOneCopy() { return _player->PrepareOneCopy() || _level->PrepareOneCopy(); }

void GameManager::Update() {
  // One copy a frame, then the debris the copies' breakers will ask for, then room in the recycled
  // blocks for the next level to outgrow the busiest moment so far. The set-up finishes the copies
  // left and leaves the rest to the level start.
  if (!preparing_ || PrepareOneCopy() || _level->PrepareDebrisAhead()) return;
  engine::block_pool::KeepRoomAhead();
  preparing_ = false;
}

void GameManager::OnInterstitialBegin() {
  _data->user.StartAd();
  _firebase->StartAd(*_data);
}

namespace {
// The speed of play: the engine's time scale and the scale physics steps with, always together.
void SetPlaySpeed(engine::Time& time, Data& data, float scale) {
  time.set_timeScale(scale);
  data.game.physicsTimeScale = scale;
}
}  // namespace

engine::Routine GameManager::CoStartLevel(Data& data) {
  engine::Time& time = engine().time();
  UserData& user = data.user;

  // Set-up, all in this step.
  engine::Log::Info("[GameManager.CoStartLevel] Level:{}", user.level);
  // Makes the remaining planned copies at once, before the managers below start the level; when
  // nothing has been planned, as at the first level, the loop is skipped.
  while (preparing_ && PrepareOneCopy()) {
  }
  preparing_ = false;
  data.StartLevel(_levelAsset->GetMaxLevel(), engine().random());
  // Also ends slow motion left by a failed level, which returns without resetting the speed.
  SetPlaySpeed(time, data, 1);
  _firebase->StartLevel(data);
  // Replaces the whole level state, so it has to precede the StartLevel calls below: whatever they
  // had written to data.game.level would be lost.
  data.game.level = _level->StartLevel(data, *_levelAsset);
  _player->StartLevel(data);
  _camera->StartLevel(data);
  _ui->StartLevel(data);
  _debug->StartLevel(data);
  _level->OnStartLevel();

  co_yield _camera->CoStartLevel(data);

  if (user.totalClearLevel == 10) co_yield _review.value->CoReview();

  // With an interstitial due, the two test flags choose its place: neither set shows it here,
  // testLevelClearAd alone shows it after the clear instead, and testAdDouble shows it at both
  // points.
  if (data.game.ad.interstitial && (user.testAdDouble || !user.testLevelClearAd)) {
    data.game.process.interstitial = true;
    engine::Routine wait = ManualCoroutine::CoWait(1);
    while (wait.MoveNext()) co_yield nullptr;
    co_yield engine::MakeRoutine([&] { return _ad->CoShowInterstitial([this] { OnInterstitialBegin(); }); });
    data.game.process.interstitial = false;
  }

  if (user.testPlayerSkin) GameUiManager::Show(_ui->skinRewardButton(), _ad->RewardedReady());

  // Play loop. The level state is re-read each pass: other components set its flags.
  while (data.game.level.loop()) {
    LevelData& level = data.game.level;
    if (_ui->activeRetryButton() && _ui->activeRetryButton()->justClicked()) level.retry = true;
    if (_ui->activeWeaponButton() && _ui->activeWeaponButton()->justClicked()) {
      // The yielded routine suspends this loop, so the player, camera and UI updates below wait
      // until the gun list closes, with the engine's time scale at 0 meanwhile.
      time.set_timeScale(0);
      co_yield _ui->CoOpenGunList(data);
      time.set_timeScale(1);
    } else if (VibrationButton* v = _ui->activeVibrationButton(); v && v->button() && v->button()->justClicked()) {
      v->OnClick(data);
    } else if (_ui->skinRewardButton() && _ui->skinRewardButton()->justClicked()) {
      time.set_timeScale(0);
      co_yield GameManagerUtil::CoStartSkinReward(data, *_ui, *_effect, *_ad, *_firebase);
      time.set_timeScale(1);
    }
    _player->UpdateEvent(data, *_camera, *_input, *_vibration.value);
    _debug->UpdateEvent(data, *_levelAsset);
    _camera->ManualUpdate(data);
    _ui->ManualLateUpdate();
    co_yield nullptr;
    // WaterSplashEffect ignores triggers while this is unset. Setting it after the first pass
    // keeps things that touch the water during set-up from making a splash, a sound or a shake.
    data.game.level.effectEnabled = true;
  }

  LevelData& level = data.game.level;
  auto slowMotionIfFalling = [&] {
    if (Player* p = level.player.get(); p && p->falling()) SetPlaySpeed(time, data, 0.2f);
  };

  // The clear is tested before the fail, so it wins if both flags are set, as when the user and
  // the last enemy fall in the same pass.
  if (level.cleared) {
    slowMotionIfFalling();
    user.ClearLevel(_levelAsset->GetMaxLevel());
    const SaveWriter::Ticket clearWrite = user.lastSaveTicket();
    _firebase->ClearLevel(data);
    _vibration.value->ClearLevel();
    _player->ClearLevel(data);
    PlanNextLevel(data);  // the next level start takes these copies instead of making them
    co_yield _ui->CoClearLevel(data);
    // The clear is on disk before anything else of the level runs, so the next level never starts
    // on an unsaved clear. Its write has had the whole clear screen to land, so this normally
    // returns at once; otherwise it blocks for the rest of that one write.
    user.WaitForSave(clearWrite);

    Level* current = data.game.level.currentLevel.get();
    if (current) {
      bool boss = false;
      for (auto& e : data.game.level.enemies)
        if (Player* enemy = e.get(); enemy && enemy->levelPlayer() && enemy->levelPlayer()->modelType == ModelType::Boss)
          boss = true;
      if (boss) {
        // A boss level gives the first gun of userGunTypes that the player lacks: with A, B and C
        // listed and A owned, that is B. When none is lacking, the level keeps the reward it
        // already had.
        for (GunType g : data.constant.userGunTypes)
          if (std::find(user.gunTypes.begin(), user.gunTypes.end(), g) == user.gunTypes.end()) {
            current->rewardType = RewardType::Guns;
            current->gunType = g;
            break;
          }
      } else {
        current->rewardType = RewardType::None;
      }
      if (current->rewardType != RewardType::None)
        co_yield GameManagerUtil::CoStartWeaponReward(data, *_ui, *_effect);
    }
    SetPlaySpeed(time, data, 1);
    if (user.testDrone0 || user.testDrone1) co_yield _player->CoNextLevel(data);
    if (user.testLevelClearAd || user.testAdDouble) co_yield CoShowInterstitial();
    co_return;
  }

  if (level.failed) {
    slowMotionIfFalling();
    user.FailLevel();
    _firebase->FailLevel(data);
    _player->FailLevel(data);
    PlanNextLevel(data);
    co_yield _ui->CoFaileLevel(data);
    co_yield CoShowInterstitial();
    co_return;
  }

  // Restart: the same level index plays again.
  PlanNextLevel(data);
  co_yield engine::MakeRoutine([&] { return _ad->CoShowInterstitial([this] { OnInterstitialBegin(); }); });
}

engine::Routine GameManager::CoShowInterstitial() {
  Data& data = *_data;
  if (!data.game.ad.interstitial) co_return;
  data.game.process.interstitial = true;
  co_yield engine::MakeRoutine([&] { return _ad->CoShowInterstitial([this] { OnInterstitialBegin(); }); });
  data.game.process.interstitial = false;
}

void GameManager::KillCharacter(Player& player) {
  Data& data = *_data;
  LevelData& level = data.game.level;
  if (!data.game.process.nextLevel) player.gameObject()->SetActive(false);
  if (data.user.testSharkKill && !level.sharkEating) _level->SharkKillPlayer(data, player);
  _sound->PlaySe("water_character");
  if (player.isUser()) {
    level.failed = true;
    return;
  }
  _camera->KillPlayer(player);
  // Empty references count as down, and so does an empty list. The victim is tested like the
  // others, so it must already report isKilled for the last fall to clear the level.
  bool allDown = std::all_of(level.enemies.begin(), level.enemies.end(), [](const engine::Ref<Player>& e) {
    return !e || e->isKilled();
  });
  if (allDown) level.cleared = true;
}

namespace GameManagerUtil {

void Initialize(Data& data, CameraManager& camera, LevelAssetManager& levelAsset, GameUiManager& ui,
                EffectManager& effect, LevelManager& level, PlayerManager& player, DebugManager& debug) {
  camera.Initialize();
  levelAsset.Initialize();
  ui.Initialize(data);
  effect.Initialize();
  level.Initialize();
  player.Initialize();
  debug.Initialize(data);
}

void StartGame(Data& data, CameraManager& camera, LevelAssetManager& levelAsset, GameUiManager& ui, LevelManager&,
               PlayerManager& player) {
  camera.StartGame();
  player.StartGame();
  ui.StartGame(data);
  levelAsset.StartGame(data);
}

// The two callbacks write to locals of this routine, so it has to stay alive until the advert
// reports its result. If ShowRewarded returns an error, the wait is skipped, and with
// rewardSuccess left at false the routine ends without a reward.
engine::Routine CoStartSkinReward(Data& data, GameUiManager& ui, EffectManager& effect, AdManager& ad,
                                  FirebaseManager& firebase) {
  bool wait = true;
  bool rewardSuccess = false;
  auto error = ad.ShowRewarded(
      [&] {
        GameUiManager::Show(ui.skinRewardButton(), false);
        data.user.StartReward();
        firebase.StartReward(data);
      },
      [&](bool success) {
        wait = false;
        rewardSuccess = success;
      });
  if (error == AdManager::ErrorType::None)
    while (wait) co_yield nullptr;
  engine::Log::Info("{}", rewardSuccess ? "True" : "False");
  if (!rewardSuccess) co_return;

  // Leaves out the skin being worn, so the reward is a different one: with A, B and C defined and
  // B worn, the pick is A or C.
  std::vector<std::string> others;
  for (const auto& name : data.constant.skinNames)
    if (name != data.user.skinName) others.push_back(name);
  const std::string& pick =
      others[static_cast<size_t>(ui.engine().random().Range(0, static_cast<int>(others.size())))];
  co_yield ui.CoPlayReward(data.user, RewardData::SetSkin(pick), false, effect);

  // Reads the record rather than pick, so it relies on CoPlayReward having stored the new skin
  // there.
  if (Player* p = data.game.level.player.get()) p->SetSkin(data.user.skinName);
  GameUiManager::Show(ui.skinRewardButton(), true);
  if (ui.activeVibrationButton()) ui.activeVibrationButton()->gameObject()->SetActive(true);
  GameUiManager::Show(ui.activeWeaponButton(), true);
  GameUiManager::Show(ui.activeRetryButton(), true);
}

engine::Routine CoStartWeaponReward(Data& data, GameUiManager& ui, EffectManager& effect) {
  // Without a current level the reward is the HandGun.
  Level* current = data.game.level.currentLevel.get();
  RewardData reward = RewardData::SetGun(current ? current->gunType : GunType::HandGun);
  co_yield ui.CoPlayReward(data.user, reward, data.user.testGunReward, effect);
}

}  // namespace GameManagerUtil
