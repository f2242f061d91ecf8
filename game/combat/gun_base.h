#pragma once
// The guns a character holds. One trigger pull is one `CoShoot` routine, run on the shooting
// character's routine runner: the hand gun fires one bullet and rests, the machine gun fires while
// the user's finger stays down (an enemy's fires a burst at its first target, silently), the
// shotgun fires a ring of five bullets.
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/math/vector3.h"
#include "engine/render/particle_system.h"
#include "game/data/gun_type.h"

class Player;

// Resources of each gun type.
namespace GunTypeExtention {
// The gun template path ("Guns/HandGun", ...); empty for an unknown type.
std::string GetPath(GunType type);
// The icon sprite path ("GunIcons/HandGun", ...); empty for an unknown type.
std::string GetIcon(GunType type);
// "HandGun", "MachineGun", "ShotGun"; "Unknown" otherwise.
const char* Name(GunType type);
}  // namespace GunTypeExtention

class GunBase : public engine::ComponentBase<GunBase> {
 public:
  engine::Ref<engine::Transform> muzzleTransform;
  engine::Ref<engine::ParticleSystem> shootFX;
  float shootAnimationY = 7.5f;
  engine::Vector2 shootInterval{2, 5};
  engine::Vector2 bulletCount{1, 1};
  engine::Vector2 bulletInterval{0, 0};
  engine::Vector3 aimRange{0, 0, 0};
  bool _shooting = false;

  bool shooting() const { return _shooting; }
  // The sound of one shot ("gun_fire", "gun_machingun_shot", "gun_shotgun_shot").
  virtual const char* shotSound() const { return "gun_fire"; }
  // Loads the shot's sound ahead, so that the first shot finds it loaded.
  void Start() override;
  // One trigger pull of `player` at `targetPosition`. The base gun waits one frame and ends.
  virtual engine::Routine CoShoot(engine::Vector3 targetPosition, Player& player);

  // ---- shared by the guns ----
  // Launch impulse of every bullet.
  static constexpr float kShootPower = 20;
  // A uniform error in ±aimRange on each axis.
  engine::Vector3 RandomAimError() const;
  // Fires one bullet from `from` towards `aim` and returns its direction: spawns the "Bullet"
  // template under the bullet container, launches it, puts it on the bullet layer and plays the
  // muzzle flash.
  engine::Vector3 FireBullet(engine::Vector3 from, engine::Vector3 aim, Player& player, float bulletPower);
  // Pushes the shooter's right hand back along -direction; the shooter's body takes up the push, so
  // the arm kicks and the fighter stays where it stands.
  static void Recoil(Player& player, engine::Vector3 direction, float recoil);
  static void PlaySe(const char* name);
};

class HandGun : public engine::ComponentBase<HandGun, GunBase> {
 public:
  engine::Routine CoShoot(engine::Vector3 targetPosition, Player& player) override;
};

class MachineGun : public engine::ComponentBase<MachineGun, GunBase> {
 public:
  const char* shotSound() const override { return "gun_machingun_shot"; }
  engine::Routine CoShoot(engine::Vector3 targetPosition, Player& player) override;

 private:
  engine::Routine CoShootUser(engine::Vector3 targetPosition, Player& player);
  engine::Routine CoShootEnemy(engine::Vector3 targetPosition, Player& player);
};

class ShotGun : public engine::ComponentBase<ShotGun, GunBase> {
 public:
  const char* shotSound() const override { return "gun_shotgun_shot"; }
  engine::Routine CoShoot(engine::Vector3 targetPosition, Player& player) override;
  // Recoil of one trigger from the user's switches.
  static float RecoilFor(bool testShotGun0, bool testShotGun1);
};
