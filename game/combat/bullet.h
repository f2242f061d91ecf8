#pragma once
// A bullet: a small fast body launched by an impulse, swept against what it meets (continuous
// collision). On its first contact it pushes the body it touched, shows blood when that belongs to
// a character, shows its hit effect and disappears.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/vector3.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

class Player;

class Bullet : public engine::ComponentBase<Bullet>, public engine::CollisionListener {
 public:
  // What the bullet template uses: its body and renderer, the hit effect it shows, and the
  // material an enemy's bullet wears.
  struct Links {
    engine::Ref<engine::Rigidbody> rigidbody;
    engine::Ref<engine::GameObject> hitfx;
    engine::Ref<engine::Renderer> renderer;
    std::shared_ptr<engine::Material> enemyBulletMaterial;
  };

  void Setup(Links links);
  const std::shared_ptr<engine::Material>& enemyBulletMaterial() const { return _enemyBulletMaterial; }
  float bulletPower() const { return _bulletPower; }
  bool hit() const { return _hit; }

  // Remembers the push and the character that fired it (whose own body it never pushes or
  // bleeds), wears the enemy material for an enemy's bullet and launches the body with the
  // impulse direction × shootPower.
  void Shoot(engine::Vector3 direction, float shootPower, bool isEnemy, float bulletPower, Player* shooter = nullptr);
  void OnCollisionEnter(const engine::Collision& collision) override;
  // A bullet that missed everything and sank deep under the sea is dropped.
  void Update() override;

 private:
  engine::Ref<engine::Rigidbody> _rigidbody;
  engine::Ref<engine::GameObject> _hitfx;
  engine::Ref<engine::Renderer> _renderer;
  std::shared_ptr<engine::Material> _enemyBulletMaterial;
  float _bulletPower = 10;
  engine::Ref<Player> _shooter;
  bool _hit = false;  // the first contact has been handled
};
