#pragma once
// The on-screen layer of a level: the level progress display, the retry, weapon, reward and
// vibration buttons, the success and failure banners and the weapon list. The level loop reads
// the buttons each frame and runs the screens as routines at clear, fail, reward and weapon-list
// moments; this only shows, hides and animates. Two layouts exist side by side, a regular and a
// slim one, chosen once at Initialize by the player's `testSlimUi` switch: with it, the slim
// widgets replace the regular ones, so every caller of the widget accessors works on the slim ones.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "game/input/bd_button.h"
#include "game/ui/reward_data.h"
#include "game/ui/vibration_button.h"

class Data;
class UserData;
class EffectManager;
class GunList;
class LevelProgress;

class GameUiManager : public engine::ComponentBase<GameUiManager> {
 public:
  static constexpr float kBannerPopDuration = 0.35f;
  static constexpr float kBannerHold = 2.0f;

  // One layout's widgets under its root.
  struct Layout {
    engine::Ref<engine::GameObject> root;
    engine::Ref<LevelProgress> levelProgress;
    engine::Ref<BdButton> retryButton;
    engine::Ref<VibrationButton> vibrationButton;
    engine::Ref<BdButton> weaponButton;
  };
  // The screen: the development header, both layouts (a slim widget that is absent leaves the
  // regular one in use), the skin reward button and the banners both share, and the weapon list.
  struct Links {
    engine::Ref<engine::GameObject> header;
    Layout regular;
    Layout slim;
    engine::Ref<BdButton> rewardButton;
    engine::Ref<engine::GameObject> successBanner;
    engine::Ref<engine::GameObject> failedBanner;
    engine::Ref<GunList> gunList;
  };

  // Whether this is a development build (the header strip shows only then).
  bool developmentBuild = false;

  void Setup(const Links& links);

  // The widgets of the chosen layout (the regular ones until Initialize has chosen).
  LevelProgress* activeLevelProgress() const { return levelProgress.get(); }
  BdButton* activeRetryButton() const { return retryButton.get(); }
  BdButton* activeWeaponButton() const { return weaponButton.get(); }
  VibrationButton* activeVibrationButton() const { return vibrationButton.get(); }
  BdButton* skinRewardButton() const { return rewardButton.get(); }
  GunList* gunList() const { return _gunList.get(); }
  engine::GameObject* header() const { return _headerRoot.get(); }
  engine::GameObject* successBanner() const { return _successRoot.get(); }
  engine::GameObject* failedBanner() const { return _failedRoot.get(); }

  void Initialize(Data& data);
  void StartGame(Data& data);
  void StartLevel(Data& data);
  engine::Routine CoClearLevel(Data& data);
  engine::Routine CoFaileLevel(Data& data);
  engine::Routine CoOpenGunList(Data& data);
  // Presents a reward the user does not own yet and keeps it when claimed.
  engine::Routine CoPlayReward(UserData& user, RewardData reward, bool ad, EffectManager& effect);
  void ManualLateUpdate() {}
  // Shows or hides one of the level's buttons.
  static void Show(const engine::Ref<BdButton>& button, bool shown);

  // How many times each screen ran; lets a caller see the level loop's path.
  int clearScreens = 0, failScreens = 0, gunLists = 0, rewardScreens = 0;
  RewardData lastReward;


 private:
  engine::Ref<engine::GameObject> _root;
  engine::Ref<engine::GameObject> _headerRoot;
  engine::Ref<engine::GameObject> _successRoot;
  engine::Ref<engine::GameObject> _failedRoot;
  engine::Ref<LevelProgress> levelProgress;
  engine::Ref<BdButton> retryButton;
  engine::Ref<BdButton> weaponButton;
  engine::Ref<BdButton> rewardButton;
  engine::Ref<GunList> _gunList;
  engine::Ref<VibrationButton> vibrationButton;
  engine::Ref<engine::GameObject> _root2;
  engine::Ref<LevelProgress> _levelProgress2;
  engine::Ref<BdButton> _retryButton2;
  engine::Ref<VibrationButton> _vibrationButton2;
  engine::Ref<BdButton> _weaponButton2;

  engine::Routine CoBanner(engine::GameObject* banner, bool fromZero);
  void ShowPlayButtons(bool shown);
  void ShowProgress(bool shown);
};
