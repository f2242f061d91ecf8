#pragma once
// Fixed game values shared by every Data instance.
#include <string>
#include <vector>

#include "game/data/gun_type.h"

class Constant {
 public:
  const int defaultLayer = 0;
  const int playerBulletLayer = 6;
  const int playerBlockLayer = 7;
  const int characterLayer = 8;
  // The guns a player can own, in the order boss rewards hand them out.
  const std::vector<GunType> userGunTypes{GunType::HandGun, GunType::MachineGun, GunType::ShotGun};
  // The valid skins; each names a body material under "PlayerSkin/".
  const std::vector<std::string> skinNames{"PlayerSkinDefault", "PlayerSkinDot", "PlayerSkinVessix",
                                           "PlayerSkinTiger", "PlayerSkinStripe"};

  // The one shared instance, built on first use.
  static const Constant& Shared();
};
