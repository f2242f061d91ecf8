/*
 * Runs the drone's flights as routines that handle visibility and animation, while LateUpdate
 * keeps it beside the player. CoDown undoes the hiding done by Initialize or CoUp, so it comes
 * first.
 */
#include "game/ui/drone_body.h"

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "game/combat/player.h"
#include "game/data/data.h"
#include "game/flow/game_manager.h"

void DroneBody::Initialize() { gameObject()->SetActive(false); }

bool DroneBody::StatePlayedThrough() const {
  const engine::Animator* a = _animator.get();
  return !a || a->normalizedTime() >= 1;
}

engine::Routine DroneBody::CoDown() {
  gameObject()->SetActive(true);
  // Places the drone at once, so that it does not appear at its old position.
  LateUpdate();
  if (engine::Animator* a = _animator.get()) a->Play("DroneDown");
  // Yields before the first test, since the animator's time may still be that of the state played
  // before.
  do {
    co_yield nullptr;
  } while (!StatePlayedThrough());
}

engine::Routine DroneBody::CoMove() {
  if (engine::Animator* a = _animator.get()) a->Play("DroneMove");
  while (true) co_yield nullptr;
}

engine::Routine DroneBody::CoUp() {
  if (engine::Animator* a = _animator.get()) a->Play("DroneUp");
  do {
    co_yield nullptr;
  } while (!StatePlayedThrough());
  gameObject()->SetActive(false);
}

void DroneBody::LateUpdate() {
  engine::Vector3 at = _offset;
  if (GameManager* game = GameManager::instance(); game && game->data()) {
    if (Player* p = game->data()->game.level.player.get()) {
      // Without a rigidbody the player's own transform stands in; without a player the drone sits
      // at the bare offset.
      engine::Transform* hips = p->rigidbody() ? p->rigidbody()->transform() : p->transform();
      at = hips->position() + _offset;
    }
  }
  transform()->set_position(at);
}

void DroneRoter::Update() {
  _theta += _speed * engine().time().deltaTime();
  transform()->set_rotation(engine::Quaternion::Euler(-90, _theta, 0));
}
