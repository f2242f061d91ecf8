/*
 * Counts bullet hits and lets the count choose the block's state: Refresh puts on the first crack
 * texture at 0, the second at 1, and at 2 has the mesh breaker shatter it.
 */
#include "game/combat/block_look.h"
#include "game/combat/blocks.h"
#include "game/combat/bullet.h"
#include "game/combat/crack_textures.h"
#include "game/combat/mesh_breaker.h"
#include "game/combat/touching.h"

void DestructibleBlock::set_meshBreaker(MeshBreaker* breaker) { _meshBreaker = breaker; }

void DestructibleBlock::OnCollisionEnter(const engine::Collision& collision) {
  if (_used || !Touching<Bullet>(collision)) return;
  破壊度 += 1;
  Refresh();
}

void DestructibleBlock::Refresh() {
  switch (破壊度) {
    case 0:
      BlockLook::Wear(*this, BlockLook::Crack(*this, CrackTextures::kCrackB1));
      break;
    case 1:
      BlockLook::Wear(*this, BlockLook::Crack(*this, CrackTextures::kCrackB2));
      break;
    case 2:
      if (MeshBreaker* breaker = _meshBreaker.get()) breaker->BreakAndExplode(transform()->position(), 爆発力, 爆発半径);
      break;
    // Counts past 2 do nothing, so further hits don't ask for another break.
    default:
      break;
  }
}

