/*
 * Switches and animates the widgets around a level. Setup stores the links and must run before
 * Initialize, which picks the slim or the regular widget of each kind and keeps the pick in the
 * regular fields, so later methods need no layout check. StartGame turns on the roots and
 * StartLevel resets the widgets for play. The routines for clear, fail, weapon list and reward
 * then hide buttons while they run. The weapon list and a claimed reward also write to the user
 * data.
 */
#include "game/ui/game_ui_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/combat/player.h"
#include "game/data/data.h"
#include "game/effects/lerp_util.h"
#include "game/flow/manual_coroutine.h"
#include "game/level/level_progress.h"
#include "game/ui/effect_manager.h"
#include "game/ui/gun_list.h"

namespace {
void ShowObject(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
void ShowProgressOf(const engine::Ref<LevelProgress>& p, bool on) {
  if (LevelProgress* l = p.get()) l->gameObject()->SetActive(on);
}
void ShowVibration(const engine::Ref<VibrationButton>& v, bool on) {
  if (VibrationButton* b = v.get()) b->gameObject()->SetActive(on);
}
// Hands the gun to the character once characters hold guns.
template <class P>
void SetGunOf(P* player, GunType gun) {
  // The test only works inside a template: in a plain function the discarded branch would still be
  // compiled, and a player type without SetGun would be an error.
  if constexpr (requires { player->SetGun(gun); }) player->SetGun(gun);
}
}  // namespace

// An absent button is ignored, so callers need not check which widgets the screen has.
void GameUiManager::Show(const engine::Ref<BdButton>& button, bool shown) {
  if (BdButton* b = button.get()) b->gameObject()->SetActive(shown);
}

void GameUiManager::Setup(const Links& links) {
  _headerRoot = links.header;
  _root = links.regular.root;
  levelProgress = links.regular.levelProgress;
  retryButton = links.regular.retryButton;
  vibrationButton = links.regular.vibrationButton;
  weaponButton = links.regular.weaponButton;
  _root2 = links.slim.root;
  _levelProgress2 = links.slim.levelProgress;
  _retryButton2 = links.slim.retryButton;
  _vibrationButton2 = links.slim.vibrationButton;
  _weaponButton2 = links.slim.weaponButton;
  rewardButton = links.rewardButton;
  _successRoot = links.successBanner;
  _failedRoot = links.failedBanner;
  _gunList = links.gunList;
}

void GameUiManager::Initialize(Data& data) {
  ShowObject(_headerRoot.get(), developmentBuild);
  // Each slim widget replaces its regular one; a layout without a slim version keeps the regular.
  const bool slim = data.user.testSlimUi;
  // Overwriting the regular reference is what makes the rest of the class use the slim widget. The
  // old reference is then gone, so Setup must run again before a different layout can be chosen.
  auto choose = [slim](auto& regular, auto& slimVersion, auto show) {
    const bool useSlim = slim && slimVersion;
    show(regular, !useSlim);
    show(slimVersion, useSlim);
    if (useSlim) regular = slimVersion;
  };
  choose(levelProgress, _levelProgress2, ShowProgressOf);
  choose(retryButton, _retryButton2, Show);
  choose(vibrationButton, _vibrationButton2, ShowVibration);
  choose(weaponButton, _weaponButton2, Show);
  ShowObject(_successRoot.get(), false);
  ShowObject(_failedRoot.get(), false);
  Show(rewardButton, false);
  // Runs after the choices above, so it is the chosen vibration button that gets initialized.
  if (VibrationButton* v = vibrationButton.get()) v->Initialize(data);
  if (GunList* g = _gunList.get()) g->Initialize();
  Show(weaponButton, true);
}

void GameUiManager::StartGame(Data& data) {
  // Both roots can be on together because Initialize has already switched off each widget that was
  // not chosen.
  ShowObject(_root.get(), true);
  ShowObject(_root2.get(), true);
  if (LevelProgress* p = levelProgress.get()) p->StartGame(data);
}

void GameUiManager::StartLevel(Data& data) {
  // CoBanner hides its banner only at its end, so this also clears one whose routine was dropped
  // halfway.
  ShowObject(_successRoot.get(), false);
  ShowObject(_failedRoot.get(), false);
  Show(weaponButton, true);
  Show(retryButton, true);
  ShowVibration(vibrationButton, !data.game.debugHideVibrationButton);
  ShowProgress(true);
  if (LevelProgress* p = levelProgress.get()) p->StartLevel(data);
}

void GameUiManager::ShowPlayButtons(bool shown) {
  Show(weaponButton, shown);
  ShowVibration(vibrationButton, shown);
  Show(retryButton, shown);
  Show(rewardButton, shown);
}

void GameUiManager::ShowProgress(bool shown) { ShowProgressOf(levelProgress, shown); }

// Pops the banner up, holds it, then hides it. With `fromZero` the banner starts at scale 0, so it
// cannot appear at its previous size before the first animation step; otherwise it keeps its last
// scale until then. A null banner still takes the full time.
engine::Routine GameUiManager::CoBanner(engine::GameObject* banner, bool fromZero) {
  if (banner) {
    banner->SetActive(true);
    if (fromZero) banner->transform()->set_localScale({0, 0, 0});
  }
  ShowPlayButtons(false);
  co_yield engine::MakeRoutine([&] {
    return LerpUtil::CoOutBack(kBannerPopDuration, [banner](float s) {
      if (banner) banner->transform()->set_localScale({s, s, s});
    }, true);
  });
  // Steps the wait by hand, giving up one frame for each step until it runs out.
  engine::Routine hold = ManualCoroutine::CoWait(kBannerHold, true);
  while (hold.MoveNext()) co_yield nullptr;
  if (banner) banner->SetActive(false);
}

engine::Routine GameUiManager::CoClearLevel(Data&) {
  ++clearScreens;
  engine::Log::Info("[GameUiManager.CoClearLevel]");
  co_yield CoBanner(_successRoot.get(), false);
}

engine::Routine GameUiManager::CoFaileLevel(Data&) {
  ++failScreens;
  engine::Log::Info("[GameUiManager.CoFailedLevel]");
  co_yield CoBanner(_failedRoot.get(), true);
}

engine::Routine GameUiManager::CoOpenGunList(Data& data) {
  ++gunLists;
  ShowVibration(vibrationButton, false);
  Show(weaponButton, false);
  if (GunList* list = _gunList.get()) {
    co_yield engine::MakeRoutine([&] {
      // Runs once, as the list closes: the gun goes into the user data and, if a player exists, to
      // the character as well.
      return list->CoOpen(data, [&data](GunType gun) {
        data.user.gunType = gun;
        if (Player* p = data.game.level.player.get()) SetGunOf(p, gun);
      });
    });
  } else {
    co_yield nullptr;  // a screen without a list: shown for one frame
  }
  ShowVibration(vibrationButton, true);
  Show(weaponButton, true);
}

// `reward` is a copy kept by the coroutine, but `user` and `effect` are references and must
// outlive it.
engine::Routine GameUiManager::CoPlayReward(UserData& user, RewardData reward, bool ad, EffectManager& effect) {
  ++rewardScreens;
  lastReward = reward;
  // A skin counts as owned only if it is the current one, while a gun counts if it is anywhere in
  // the user's list. Other reward types never count as owned.
  const bool owned =
      (reward.rewardType == RewardType::Skin && reward.skinName == user.skinName) ||
      (reward.rewardType == RewardType::Guns &&
       std::find(user.gunTypes.begin(), user.gunTypes.end(), reward.gunType) != user.gunTypes.end());
  if (owned) {
    engine::Log::Info("すでに所持しています");
    co_return;
  }
  Show(rewardButton, false);
  ShowVibration(vibrationButton, false);
  Show(weaponButton, false);
  Show(retryButton, false);
  ShowProgress(false);
  // Shared with the callback, so the flag stays valid even if the callback outlives this routine.
  auto claimed = std::make_shared<bool>(false);
  co_yield engine::MakeRoutine(
      [&] { return effect.CoPlayReward2(reward, ad, [claimed](bool c) { *claimed = c; }); });
  if (*claimed) {
    if (reward.rewardType == RewardType::Guns) {
      user.gunType = reward.gunType;
      // The ownership check above keeps this from adding a gun twice.
      user.gunTypes.push_back(reward.gunType);
      user.Save();
    } else if (reward.rewardType == RewardType::Skin) {
      user.skinName = reward.skinName;
      user.Save();
    }
  }
  // The weapon and vibration buttons are not restored here; StartLevel shows them again.
  Show(retryButton, true);
  ShowProgress(true);
}

