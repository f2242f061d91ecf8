#pragma once
// A bullet: a small fast body launched by an impulse, swept against what it meets (continuous
// collision). On its first contact it pushes the body it touched, spends the balance of the
// fighter it hit, shows blood when that belongs to a character, shows its hit effect and
// disappears. A contact with a moving body is not always reported (the sweep may solve it inside
// the step and let the bullet leave deflected, or miss it), so after every step the bullet also
// looks along the path it took: what lies first on it was hit, and hears of it as of a contact.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/fresh_on_copy.h"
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
  // The hit effect's template.
  engine::GameObject* hitfx() const { return _hitfx.get(); }

  // Remembers the push and the character that fired it (whose own body it never pushes or
  // bleeds), wears the enemy material for an enemy's bullet and launches the body with the
  // impulse direction × shootPower.
  void Shoot(engine::Vector3 direction, float shootPower, bool isEnemy, float bulletPower, Player* shooter = nullptr);
  void OnCollisionEnter(const engine::Collision& collision) override;
  // Each showing starts as a fresh copy of the template would: a bullet handed out again by its
  // pool wears the template's look and remembers nothing of its last flight.
  void OnEnable() override;
  // Watches the speed lost in the last step (see above).
  void FixedUpdate() override;
  // A bullet that missed everything and sank deep under the sea is dropped.
  void Update() override;
  // The fighter whose gun fired this bullet (absent once it is gone).
  Player* shooter() const { return _shooter.get(); }

  // Share of its speed a bullet loses in a step when a contact was solved in it.
  static constexpr float kDeflection = 0.05f;
  // Distances along the path closer than this are the same contact (m).
  static constexpr float kContactSlop = 0.25f;

 private:
  engine::Ref<engine::Rigidbody> _rigidbody;
  engine::Ref<engine::GameObject> _hitfx;
  engine::Ref<engine::Renderer> _renderer;
  std::shared_ptr<engine::Material> _enemyBulletMaterial;
  float _bulletPower = 10;
  engine::Ref<Player> _shooter;
  // The first contact: with `collider` (of `struckBody`, null when static) at `here`, the other
  // side's velocity minus the bullet's.
  void Hit(engine::Collider* collider, engine::Rigidbody* struckBody, engine::Vector3 relativeVelocity,
           engine::Vector3 here);
  // What a player sees, hears and feels of a hit at `here`: blood in the victim's colour and a
  // shake of the view when a fighter was hit, the hit effect, the hit's sound.
  void ShowHit(const Player* victim, engine::Vector3 here);
  // What lies first along the path the bullet took in the last step (its shooter aside); false
  // when nothing does.
  bool StruckAlongPath(engine::RaycastHit& hit) const;
  // A hit found along the path: its object hears of it as of a contact, then as Hit.
  void HitAlongPath(const engine::RaycastHit& hit);
  // The struck object's listeners hear of the hit as of a contact with this bullet.
  void TellTouched(const engine::RaycastHit& hit, engine::Vector3 otherVelocity);

  // The template's look, noted at the first showing.
  struct Look {
    bool noted = false;
    float bulletPower = 0;
    std::shared_ptr<engine::Material> material;
    engine::Color tracerStart, tracerEnd;
  };
  engine::FreshOnCopy<Look> _look;

  bool _hit = false;  // the first contact has been handled
  bool _tracking = false;
  engine::Vector3 _lastPosition{};
  engine::Vector3 _lastVelocity{};
  double _lastStepTime = 0;
};
