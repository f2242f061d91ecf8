#pragma once
// The on-screen layer of a level: buttons the level loop reads, and the screens it runs as
// routines at clear, fail, reward and weapon-list moments.
// (Stand-in: the buttons and routines the loop needs, each screen ending after one frame; the
// drawn screens, banners and weapon list come with the screens.)
#include "engine/core/component.h"
#include "engine/core/ref_remap.h"
#include "engine/core/routine.h"
#include "game/input/bd_button.h"
#include "game/ui/reward_data.h"
#include "game/ui/vibration_button.h"

class Data;
class UserData;
class EffectManager;
class LevelProgress;

class GameUiManager : public engine::ComponentBase<GameUiManager> {
 public:
  engine::Ref<BdButton> retryButton;
  engine::Ref<BdButton> weaponButton;
  engine::Ref<BdButton> rewardButton;
  engine::Ref<VibrationButton> vibrationButton;
  engine::Ref<LevelProgress> levelProgress;

  void Initialize(Data& data) { (void)data; }
  void StartGame(Data& data);
  void StartLevel(Data& data);
  engine::Routine CoClearLevel(Data& data);
  engine::Routine CoFaileLevel(Data& data);
  engine::Routine CoOpenGunList(Data& data);
  // Shows the reward; may change the user's skin or guns.
  engine::Routine CoPlayReward(UserData& user, RewardData reward, bool ad, EffectManager& effect);
  void ManualLateUpdate() {}
  // Shows or hides one of the level's buttons.
  static void Show(const engine::Ref<BdButton>& button, bool shown);

  // How many times each screen ran; lets a caller see the level loop's path.
  int clearScreens = 0, failScreens = 0, gunLists = 0, rewardScreens = 0;
  RewardData lastReward;

  void RemapRefs(engine::RefRemap& remap) override;
};
