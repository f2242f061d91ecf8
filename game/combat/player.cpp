#include "game/combat/player.h"

#include "engine/core/game_object.h"
#include "game/flow/game_manager.h"
#include "game/level/level_player.h"

engine::Rigidbody* Player::rigidbody() const {
  if (engine::Rigidbody* hips = _hipRigidbody.get()) return hips;
  return GetComponent<engine::Rigidbody>();
}

void Player::OnKilled() {
  if (_isKilled) return;
  _isKilled = true;
  if (GameManager* gm = GameManager::instance()) gm->KillCharacter(*this);
}

void Player::Update() {
  if (_isKilled) return;
  if (engine::Rigidbody* body = rigidbody(); body && body->transform()->position().y <= 0) OnKilled();
}

void Player::RemapRefs(engine::RefRemap& remap) {
  remap(_hipRigidbody);
  remap(_levelPlayer);
}
