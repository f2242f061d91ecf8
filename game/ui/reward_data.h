#pragma once
// What a reward window offers: a gun or a skin.
#include <string>

#include "game/data/data.h"
#include "game/data/gun_type.h"

struct RewardData {
  RewardType rewardType = RewardType::None;
  GunType gunType = GunType::HandGun;
  std::string skinName;

  static RewardData SetGun(GunType gun) { return {RewardType::Guns, gun, {}}; }
  static RewardData SetSkin(std::string skin) { return {RewardType::Skin, GunType::HandGun, std::move(skin)}; }
};
