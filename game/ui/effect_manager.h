#pragma once
// The entry point the game screen uses to present a reward: the reward window (`Reward2`), or the
// reward overlay (`RewardOverRay`). Builds the shown model: the gun template "Guns/<gun>" or the
// skinned body "PlayerSkin/PlayerSkinBody" with the skin's material, and a model of our own when
// a template is not there.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/ui/reward_data.h"
#include "game/ui/reward_services.h"

class Reward2;
class RewardOverRay;

class EffectManager : public engine::ComponentBase<EffectManager> {
 private:
  engine::Ref<RewardOverRay> _reward;
  engine::Ref<Reward2> _reward2;

 public:
  // The two presentations.
  struct Links {
    engine::Ref<Reward2> window;
    engine::Ref<RewardOverRay> overlay;
  };

  RewardServices services;  // absent members come from the running game

  void Setup(const Links& links) {
    _reward2 = links.window;
    _reward = links.overlay;
  }
  Reward2* rewardWindow() const { return _reward2.get(); }
  RewardOverRay* rewardOverlay() const { return _reward.get(); }

  // Hides both reward windows.
  void Initialize();
  // The reward window; `onComplete(claimed)`. With `ad` and no rewarded advertisement ready it
  // reports false at once and shows nothing.
  engine::Routine CoPlayReward2(RewardData reward, bool ad, std::function<void(bool)> onComplete);
  // The reward overlay, without claim or decline.
  engine::Routine CoPlayReward(RewardData reward);

  // A fresh copy of the model that presents a reward (inactive, without a parent), or nullptr for
  // a reward of no type.
  engine::GameObject* BuildRewardModel(const RewardData& reward);

};
