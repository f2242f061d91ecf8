#pragma once
// Marks where a character stands in a level template.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/data/gun_type.h"
#include "game/level/level_file.h"

class LevelPlayer : public engine::ComponentBase<LevelPlayer> {
 public:
  engine::Ref<engine::GameObject> meshRoot;  // preview model for editing; hidden once the level runs
  bool user = false;
  ModelType modelType = ModelType::Normal;
  GunType gunType = GunType::HandGun;
  float shootPower = 20;
  float recoilPower = 5;
  float bulletPower = 10;

  void Start() override {
    if (meshRoot) meshRoot->SetActive(false);
  }
};
