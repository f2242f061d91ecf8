#pragma once
// The three block kinds of a level with their authored values. Level building places them; how
// they crack, shatter and explode in play belongs to their combat behaviour.
#include "engine/core/component.h"
#include "engine/math/vector3.h"
#include "game/combat/block_base.h"
#include "game/level/i_start_level.h"

class Block : public engine::ComponentBase<Block, BlockBase>, public IStartLevel {
 public:
  int 破壊度 = 0;  // crack stage shown
  int 被弾数 = 0;  // bullet hits counted
  int 破壊被弾数 = 3;  // hits per stage, from the level set

  // An authored stage starts with the hits it stands for.
  void StartLevel() override { 被弾数 = 破壊度 * 破壊被弾数; }
};

class DestructibleBlock : public engine::ComponentBase<DestructibleBlock, BlockBase> {
 public:
  float 爆発半径 = 5;
  int 破壊度 = 0;
  float 爆発力 = 3000;
  bool _used = false;
};

class Tnt : public engine::ComponentBase<Tnt, BlockBase> {
 public:
  float 爆発半径 = 5;
  float 爆発力 = 3000;
  engine::Vector3 敵吹飛力{0, 100, 10};
  bool _used = false;
};
