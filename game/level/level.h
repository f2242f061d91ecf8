#pragma once
// On the root of each level template: the reward the level hands out when cleared.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/data/data.h"
#include "game/data/gun_type.h"
#include "game/level/level_player.h"

class Level : public engine::ComponentBase<Level> {
 public:
  RewardType rewardType = RewardType::None;
  GunType gunType = GunType::HandGun;

  // Every active stand point below the level, in hierarchy order.
  std::vector<LevelPlayer*> levelPlayers() const { return gameObject()->GetComponentsInChildren<LevelPlayer>(); }
};
