#pragma once
// A fighting character: the user's, an enemy or a boss. A ragdoll whose driven joints follow an
// animated skeleton (the animation source); it holds one gun in its right hand, which a look-at
// constraint keeps turned to a movable aim point. A character whose muzzle sinks to the water
// line (height 0) is killed and reported to the game manager.
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "engine/animation/animator.h"
#include "engine/animation/look_at_constraint.h"
#include "engine/core/component.h"
#include "engine/core/fresh_on_copy.h"
#include "engine/math/quaternion.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/tween.h"
#include "game/combat/blood_effect.h"
#include "game/combat/copy_rotation.h"
#include "game/combat/gun_base.h"
#include "game/data/gun_type.h"
#include "game/flow/manual_coroutine.h"

class Data;
class LevelPlayer;
class PlayerManager;

// A character's body and authored settings, given once by the template builder: the ragdoll body
// and the animated skeleton its joints follow, the point the gun hand turns to, the side and the
// blood colour of its hits.
struct PlayerSetup {
  engine::Animator* animation = nullptr;
  engine::Animator* animationSource = nullptr;
  engine::Transform* aimTransform = nullptr;
  bool isEnemy = true;
  EffectType bloodEffectType = EffectType::Blue;
};

// Colliders the tap ray looks through (it then aims at the camera's aim collider).
class HitIgnore : public engine::ComponentBase<HitIgnore> {};
// Marks the user's side; nothing reads it.
class PlayerSide : public engine::ComponentBase<PlayerSide> {};

class Player : public engine::ComponentBase<Player> {
 public:
  // ---- set-up ----
  // The template's set-up: its body and authored settings (copies of the template keep them).
  void Setup(const PlayerSetup& setup);
  // The manager whose active constant holds the fall settings (the game's when absent).
  PlayerManager* manager() const { return _manager.get(); }
  void set_manager(PlayerManager* manager);
  // Ends the enemy's timed shooting (a failed level does; shots asked for still fire).
  void StopAutoShoot();

  // ---- body and state ----
  engine::Animator* animation() const { return _animation.get(); }
  // The hand's rotation offset towards the aim and the gun's own rotation in the hand.
  engine::Vector3 gunRotationOffset() const { return _gunRotationOffset; }
  engine::Quaternion gunRotation() const { return _gunRotation; }
  // The last real target shot at; a shot without a hit goes there again.
  engine::Vector3 lastTarget() const { return _prevTarget; }
  // The animation the fall test returns to when not falling ("Idle", "HangingIdle"; none after
  // the victory dance).
  const std::string& animationName() const { return _animationName; }

  // ---- properties ----
  engine::Rigidbody* rigidbody() const;
  engine::Rigidbody* rightHandRigidbody() const { return _rightHandRigidBody.get(); }
  float shootPower() const { return _shootPower; }
  float recoilPower() const { return _recoilPower; }
  float bulletPower() const { return _bulletPower; }
  bool falling() const { return _falling; }
  void set_falling(bool f) { _falling = f; }
  bool isUser() const { return !_isEnemy; }
  bool isEnemy() const { return _isEnemy; }
  bool isKilled() const { return _isKilled; }
  EffectType bloodEffectType() const { return _blootEffectType; }
  engine::Animator* animationSource() const { return _animationSource.get(); }
  LevelPlayer* levelPlayer() const { return _levelPlayer.get(); }
  GunBase* gun() const { return _gun.get(); }
  engine::Transform* muzzleTransform() const { return _muzzleTransform.get(); }
  engine::Transform* aimTransform() const { return _aimTransform.get(); }
  const std::string& skinName() const { return _skinName; }

  // ---- operations ----
  // One-time set-up after spawning at `stand`.
  void Set(Data& data, LevelPlayer& stand);
  void SetGun(GunType type);
  // Puts the material "PlayerSkin/<name>" on the body's meshes.
  void SetSkin(const std::string& skinName);
  void StartLevel();
  void ClearLevel(Data& data);
  void FailLevel(Data& data);
  void StartNextLevel(Data& data);
  void EndNextLevel(Data& data);
  // Fires the gun at `target` (at the last real target when `hit` is false).
  void Shoot(engine::Vector3 target, bool hit);
  // Moves the aim point to `target` and kicks it up (tweened).
  void SetAim(engine::Vector3 target);
  // Marks the character killed and reports it to the game manager (once).
  void OnKilled();
  engine::Routine CoAutoShoot(Data& data);

  // The frame's fall test, development keys, enemy shooting, kill test and gun upkeep.
  void Update() override;
  void OnDestroy() override;

 private:
  void FallTest();
  // The user's gun arm holds the gun out at chest height towards the aim point while the fighter
  // stands in its idle pose (the upper arm lowered towards the point, the forearm pointing at it);
  // falling, hanging under the drone or dancing it follows the animation.
  void UpdateArmAim();
  void Victory();
  Player* UserCharacter(Data& data) const;

  engine::Ref<engine::Animator> _animation;
  engine::Ref<engine::Animator> _animationSource;
  bool _isEnemy = true;
  engine::Ref<engine::Transform> _aimTransform;
  engine::Vector3 _gunRotationOffset{-70, -123.3f, 52.8f};
  engine::Vector3 _gunPosition{0.149f, -0.079f, 0.015f};
  engine::Quaternion _gunRotation = engine::Quaternion::Euler(-67.455f, 132.356f, 63.324f);
  GunType _gunType = GunType::HandGun;
  float _shootPower = 20, _recoilPower = 5, _bulletPower = 10;
  EffectType _blootEffectType = EffectType::Blue;
  bool _startLevel = false;
  bool _isKilled = false;
  float _timer = 3;
  engine::FreshOnCopy<engine::Tween> _shotTweener;
  engine::Ref<engine::Rigidbody> _rightHandRigidBody;
  engine::Ref<engine::Rigidbody> _hipRigidbody;
  engine::Ref<engine::Transform> _muzzleTransform;
  engine::Ref<GunBase> _gun;
  bool _falling = false;
  engine::FreshOnCopy<std::function<void()>> onUpdate;
  engine::FreshOnCopy<std::unique_ptr<ManualCoroutine>> _coAutoShoot;
  engine::Vector3 _prevTarget{};
  std::string _animationName = "Idle";
  engine::Ref<engine::LookAtConstraint> _lookAtConstraint;
  engine::Ref<CopyRotation> _aimArm;      // the user's right upper arm
  engine::Ref<CopyRotation> _aimForearm;  // and its lower arm
  engine::Ref<LevelPlayer> _levelPlayer;
  engine::Ref<PlayerManager> _manager;
  Data* _data = nullptr;
  bool _reported = false;
  std::string _skinName;
};
