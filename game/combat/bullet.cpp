#include "game/combat/bullet.h"

#include "engine/core/engine.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/physics/colliders.h"
#include "game/combat/blood_effect.h"
#include "game/combat/fighter_balance.h"
#include "game/combat/player.h"
#include "game/combat/player_manager.h"
#include "game/data/data.h"
#include "game/flow/game_manager.h"

void Bullet::Shoot(engine::Vector3 direction, float shootPower, bool isEnemy, float bulletPower) {
  _bulletPower = bulletPower;
  if (isEnemy && _enemyBulletMaterial && _renderer) _renderer->set_sharedMaterial(_enemyBulletMaterial);
  engine::Rigidbody* body = _rigidbody ? _rigidbody.get() : GetComponent<engine::Rigidbody>();
  if (body) body->AddForce(direction * shootPower, engine::ForceMode::Impulse);
}

void Bullet::OnCollisionEnter(const engine::Collision& collision) {
  if (_hit) return;
  _hit = true;
  engine::Engine& e = engine();
  engine::GameObject* touched = collision.gameObject();
  Player* victim = touched ? touched->GetComponentInParent<Player>() : nullptr;
  const bool own = victim && victim == _shooter.get();
  if (own) victim = nullptr;
  const engine::Vector3 here = transform()->position();
  GameManager* gm = GameManager::instance();
  if (engine::Rigidbody* other = own ? nullptr : collision.rigidbody) {
    engine::Vector3 impulse = (other->position() - here).normalized() * _bulletPower;
    if (victim && victim->isEnemy() && gm && gm->data() && gm->data()->user.testEnemyBullet)
      impulse += engine::Vector3{0, 25, 0};
    other->AddForce(impulse, engine::ForceMode::Impulse);
    // The fighter's balance pays for the whole hit: the bullet's own momentum, which the contact
    // has already handed over, and the push.
    if (FighterBalance* balance = victim ? touched->GetComponentInParent<FighterBalance>() : nullptr) {
      const float mass = _rigidbody ? _rigidbody->mass() : 0.0f;
      balance->TakeHit(impulse - collision.relativeVelocity * mass);
    }
  }
  // The containers of the manager this bullet was fired under (the game's when it has none).
  PlayerManager* pm = GetComponentInParent<PlayerManager>();
  if (!pm && gm) pm = gm->player();
  if (victim) {
    if (engine::GameObject* tmpl = e.resources().LoadTemplate("Effects/Bloods")) {
      engine::Transform* parent = pm && pm->effectRoot ? pm->effectRoot->transform() : nullptr;
      engine::GameObject* blood = e.scene().Instantiate(*tmpl, parent);
      if (auto* fx = blood->GetComponent<BloodEffect>()) fx->Set(victim->bloodEffectType());
      blood->transform()->SetPositionAndRotation(here, transform()->rotation());
      blood->SetActive(true);
    }
  }
  if (_hitfx) {
    engine::Transform* parent = pm && pm->bulletRoot ? pm->bulletRoot->transform() : nullptr;
    engine::GameObject* fx = e.scene().Instantiate(*_hitfx, here, engine::Quaternion::identity(), parent);
    fx->SetActive(true);
  }
  e.scene().Destroy(gameObject());
}

void Bullet::Update() {
  if (transform()->position().y < -20) engine().scene().Destroy(gameObject());
}
