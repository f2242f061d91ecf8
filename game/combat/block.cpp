#include "engine/physics/rigidbody.h"
#include "engine/render/texture.h"
#include "game/combat/block_look.h"
#include "game/combat/blocks.h"
#include "game/combat/bullet.h"
#include "game/combat/crack_textures.h"

void Block::StartLevel() {
  被弾数 = 破壊度 * 破壊被弾数;
  BlockLook::Prepare(*this);
  engine::Texture2D::whiteTexture();  // made now, not at the first hit
}

void Block::OnCollisionEnter(const engine::Collision& collision) {
  // Only a bullet's body counts; anything else just pushes the block.
  if (!collision.rigidbody || !collision.rigidbody->GetComponent<Bullet>()) return;
  被弾数 += 1;
  if (破壊被弾数 > 0) 破壊度 = 被弾数 / 破壊被弾数;
  Refresh();
}

void Block::Refresh() {
  switch (破壊度) {
    case 0:
      BlockLook::Wear(*this, engine::Texture2D::whiteTexture());
      break;
    case 1:
      BlockLook::Wear(*this, BlockLook::Crack(*this, CrackTextures::kCrack1));
      break;
    case 2:
    case 3:
      BlockLook::Wear(*this, BlockLook::Crack(*this, CrackTextures::kCrack2));
      break;
    default:
      break;  // beyond the last stage the look stays as it is
  }
}
