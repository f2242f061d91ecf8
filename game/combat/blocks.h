#pragma once
// The three block kinds of a level. A plain `Block` shows cracks that grow with the bullets it
// takes; a `DestructibleBlock` cracks at its first bullet and shatters at the next; a `Tnt` crate
// explodes when a bullet or a flying piece touches it, shattering itself, throwing the enemies near
// it and possibly setting off other crates. Level building places them with their authored values;
// SetUpBlockBehaviour (block_behaviour.h) gives them their breakers.
#include <cstddef>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/math/vector3.h"
#include "engine/physics/collision.h"
#include "game/combat/block_base.h"
#include "game/level/i_start_level.h"

class LevelData;
class MeshBreaker;

class Block : public engine::ComponentBase<Block, BlockBase>, public IStartLevel, public engine::CollisionListener {
 public:
  int 破壊度 = 0;  // crack stage shown: 0 none, 1 and 2 cracked, 3 and above heavily cracked
  int 被弾数 = 0;  // bullet hits counted
  int 破壊被弾数 = 3;  // hits per stage, from the level set

  // An authored stage starts with the hits it stands for; the authored look stays until the first
  // hit, for which a material copy is made ready now.
  void StartLevel() override;
  // A bullet's body counts one hit; with a positive 破壊被弾数 the stage follows the hits.
  void OnCollisionEnter(const engine::Collision& collision) override;
  // Puts a copy of the shared material on the renderer with the stage's texture: none (plain white)
  // at 0, crack 1 at 1, crack 2 at 2 and above.
  void Refresh();
};

class DestructibleBlock : public engine::ComponentBase<DestructibleBlock, BlockBase>, public engine::CollisionListener {
 private:
  engine::Ref<MeshBreaker> _meshBreaker;

 public:
  float 爆発半径 = 5;
  int 破壊度 = 0;  // raised per bullet: the look then shows crack B1 at 0, B2 at 1, shatters at 2
  float 爆発力 = 3000;
  bool _used = false;  // when set, bullets are no longer counted

  // The breaker that shatters the block.
  void set_meshBreaker(MeshBreaker* breaker);
  void OnCollisionEnter(const engine::Collision& collision) override;
  void Refresh();
};

class Tnt : public engine::ComponentBase<Tnt, BlockBase>, public IStartLevel, public engine::CollisionListener {
 private:
  engine::Ref<MeshBreaker> _meshBreaker;

 public:
  float 爆発半径 = 5;
  float 爆発力 = 3000;
  engine::Vector3 敵吹飛力{0, 100, 10};
  engine::Ref<engine::GameObject> _fx;  // explosion effect template ("Effects/Explosion" when absent)
  bool _used = false;  // set when the crate starts exploding; later contacts are ignored

  // The breaker that shatters the crate.
  void set_meshBreaker(MeshBreaker* breaker);
  // Keeps a hidden copy of the effect ready under the level, so that the blast makes none.
  void StartLevel() override;
  // Blasts of a level whose effects are kept ready (one per crate up to this).
  static constexpr std::size_t kWarmBlasts = 4;
  // A bullet or a flying piece sets the crate off (once).
  void OnCollisionEnter(const engine::Collision& collision) override;
  // Plays "tnt", waits 0.08 s of game time, shows the effect under the level, shatters the crate
  // and throws every enemy strictly within 爆発半径. The user's character is never thrown.
  engine::Routine CoExplode();
  // Gives 敵吹飛力 as an impulse to the hips of every enemy of `level` whose hips are strictly
  // closer than 爆発半径 to `centre`.
  void ThrowEnemies(const LevelData& level, engine::Vector3 centre) const;
};
