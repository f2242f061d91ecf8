#include "game/ui/game_ui_manager.h"

#include "engine/core/game_object.h"
#include "game/level/level_progress.h"

void GameUiManager::StartGame(Data& data) {
  if (LevelProgress* p = levelProgress.get()) p->StartGame(data);
}

void GameUiManager::StartLevel(Data& data) {
  if (LevelProgress* p = levelProgress.get()) p->StartLevel(data);
}

engine::Routine GameUiManager::CoClearLevel(Data&) {
  ++clearScreens;
  co_yield nullptr;
}

engine::Routine GameUiManager::CoFaileLevel(Data&) {
  ++failScreens;
  co_yield nullptr;
}

engine::Routine GameUiManager::CoOpenGunList(Data&) {
  ++gunLists;
  co_yield nullptr;
}

engine::Routine GameUiManager::CoPlayReward(UserData&, RewardData reward, bool, EffectManager&) {
  ++rewardScreens;
  lastReward = reward;
  co_yield nullptr;
}

void GameUiManager::Show(const engine::Ref<BdButton>& button, bool shown) {
  if (BdButton* b = button.get()) b->gameObject()->SetActive(shown);
}

void GameUiManager::RemapRefs(engine::RefRemap& remap) {
  remap(retryButton);
  remap(weaponButton);
  remap(rewardButton);
  remap(vibrationButton);
  remap(levelProgress);
}
