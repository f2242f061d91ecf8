/*
 * Arms a fighter, turns its gun hand to the aim point, fires its shots and decides when it is
 * dead. Set must come after Setup and after the manager is known, because it finds the bones and
 * takes the gun; StartLevel then needs the opponents in place to aim at. From there Update drives
 * the frame: fall test, arm aim, keys, the enemy's shooting routine, then the kill test. The aim
 * transform is shared by the hand's constraint and the user's arm joints, and the current
 * animation name decides both the pose played and whether the arm aims.
 */
#include "game/combat/player.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/platform/input_state.h"
#include "engine/render/renderer.h"
#include "engine/tween/easing.h"
#include "engine/tween/tweens.h"
#include "game/combat/player_manager.h"
#include "game/data/data.h"
#include "game/flow/game_manager.h"
#include "game/level/level_player.h"

// Tries the hip body stored by Set, then looks it up on the hip bone, so it also answers before
// Set has run. The character's own object is the last resort and the result can be null, which is
// why callers test it.
engine::Rigidbody* Player::rigidbody() const {
  if (engine::Rigidbody* hips = _hipRigidbody.get()) return hips;
  if (_animation)
    if (engine::Transform* bone = _animation->GetBoneTransform(engine::HumanBodyBones::Hips))
      if (auto* rb = bone->gameObject()->GetComponent<engine::Rigidbody>()) return rb;
  return GetComponent<engine::Rigidbody>();
}

void Player::Setup(const PlayerSetup& setup) {
  _animation = setup.animation;
  _animationSource = setup.animationSource;
  _aimTransform = setup.aimTransform;
  _isEnemy = setup.isEnemy;
  _blootEffectType = setup.bloodEffectType;
}

void Player::set_manager(PlayerManager* manager) { _manager = manager; }

void Player::Set(Data& data, LevelPlayer& stand) {
  _data = &data;
  // The test switch changes the stand itself, so the copy of the gun type taken below sees it. It
  // decides the gun for enemies; the user's gun comes from the user data further down.
  if (data.user.testHandGun) stand.gunType = GunType::HandGun;
  _levelPlayer = &stand;
  _shootPower = stand.shootPower;
  _recoilPower = stand.recoilPower;
  _bulletPower = stand.bulletPower;
  _gunType = stand.gunType;

  if (engine::Animator* body = _animation.get()) {
    if (engine::Transform* hand = body->GetBoneTransform(engine::HumanBodyBones::RightHand)) {
      _rightHandRigidBody = hand->gameObject()->GetComponent<engine::Rigidbody>();
      auto* look = hand->gameObject()->AddComponent<engine::LookAtConstraint>();
      look->constraintActive = true;
      look->rotationOffset = _gunRotationOffset;
      // The constraint follows the aim transform rather than a fixed position, so moving that
      // transform is enough to turn the hand.
      look->AddSource({_aimTransform, 1});
      _lookAtConstraint = look;
    }
    // Enemies leave both arm references empty, which makes UpdateArmAim return at once for them.
    if (!_isEnemy)
      if (engine::Transform* arm = body->GetBoneTransform(engine::HumanBodyBones::RightUpperArm)) {
        _aimArm = arm->gameObject()->GetComponent<CopyRotation>();
        if (engine::Transform* fore = body->GetBoneTransform(engine::HumanBodyBones::RightLowerArm))
          _aimForearm = fore->gameObject()->GetComponent<CopyRotation>();
      }
    if (engine::Transform* hips = body->GetBoneTransform(engine::HumanBodyBones::Hips)) {
      engine::Rigidbody* rb = hips->gameObject()->GetComponent<engine::Rigidbody>();
      // A body is added when the hips have none, so that rigidbody() has something to give for
      // aiming, falling and the kill test.
      if (!rb) rb = hips->gameObject()->AddComponent<engine::Rigidbody>();
      _hipRigidbody = rb;
    }
  }
  engine::Engine& e = engine();
  if (engine::Animator* source = _animationSource.get())
    if (auto controller = e.resources().Load<engine::AnimatorController>("Animations/PlayerAnimation"))
      source->set_runtimeAnimatorController(controller);
  e.resources().LoadTemplate("Bullet");

  if (_isEnemy) {
    SetGun(_gunType);
  } else {
    SetGun(data.user.gunType);
    if (data.user.testPlayerSkin) SetSkin(data.user.skinName);
  }
  // The routine keeps a reference to `data`, which must outlive it. Update steps it by hand, so it
  // advances no further once the enemy is killed.
  if (_isEnemy) _coAutoShoot.value = std::make_unique<ManualCoroutine>(CoAutoShoot(data));
}

// Swaps the gun in the right hand. The old gun and muzzle are let go before the template and hand
// are checked, so a failed swap leaves the character unarmed, and the kill test then falls back to
// the hips.
void Player::SetGun(GunType type) {
  if (_gun) engine().scene().Destroy(_gun->gameObject());
  _gun = nullptr;
  _muzzleTransform = nullptr;
  engine::Log::Info("[Player.SetGun] {}", GunTypeExtention::Name(type));
  _gunType = type;
  engine::Transform* hand =
      _animation ? _animation->GetBoneTransform(engine::HumanBodyBones::RightHand) : nullptr;
  engine::GameObject* tmpl = engine().resources().LoadTemplate(GunTypeExtention::GetPath(type));
  if (!tmpl || !hand) return;
  PlayerManager* manager = _manager.get();
  // With a manager, the copy may be one parked ahead of the level. The manager therefore has to be
  // set before Set calls this.
  engine::GameObject* go = manager ? manager->GunCopy(*tmpl, *hand) : engine().scene().Instantiate(*tmpl, hand);
  go->transform()->set_localPosition(_gunPosition);
  go->transform()->set_localRotation(_gunRotation);
  // A parked copy arrives inactive and would stay hidden without this.
  go->SetActive(true);
  _gun = go->GetComponent<GunBase>();
  if (_gun) _muzzleTransform = _gun->muzzleTransform;
  engine::Ref<engine::GameObject> gunObject(go);
  // Writes the offsets again on each run from Update, undoing anything else that moved the gun in
  // the hand. The gun is held by a reference that is tested first, since it can be destroyed while
  // this function is still stored.
  onUpdate.value = [this, gunObject] {
    if (engine::LookAtConstraint* look = _lookAtConstraint.get()) look->rotationOffset = _gunRotationOffset;
    if (engine::GameObject* g = gunObject.get()) {
      g->transform()->set_localPosition(_gunPosition);
      g->transform()->set_localRotation(_gunRotation);
    }
  };
}

void Player::SetSkin(const std::string& skinName) {
  // The name is kept even when nothing is applied, so skinName() tells what was asked for, not
  // what was found.
  _skinName = skinName;
  if (!_animation || skinName.empty()) return;
  auto material = engine().resources().Load<engine::Material>("PlayerSkin/" + skinName);
  if (!material) return;
  for (engine::MeshRenderer* r : _animation->gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true))
    if (r->gameObject()->name() == "Skin") r->set_sharedMaterial(material);
}

Player* Player::UserCharacter(Data& data) const { return data.game.level.player.get(); }

// Starts the aim on the opponent's hips: an enemy on the user, the user on the first enemy in the
// list. If that opponent or its body is missing, the aim point stays where it is.
void Player::StartLevel() {
  if (_data && _aimTransform) {
    LevelData& level = _data->game.level;
    if (_isEnemy) {
      if (Player* user = level.player.get(); user && user->rigidbody())
        _aimTransform->set_position(user->rigidbody()->position());
    } else if (!level.enemies.empty()) {
      if (Player* first = level.enemies.front().get(); first && first->rigidbody())
        _aimTransform->set_position(first->rigidbody()->position());
    }
  }
  _startLevel = true;
  const engine::Vector2 interval = _gun ? _gun->shootInterval : engine::Vector2{2, 5};
  _timer = engine().random().Range(interval.x, interval.y);
}

void Player::Victory() {
  if (_animationSource) _animationSource->Play("Victory");
  // With an empty name the fall test has no animation to go back to, so it does not replace the
  // dance on the next frame.
  _animationName.clear();
  if (_lookAtConstraint) engine().scene().Destroy(_lookAtConstraint.get());
  _lookAtConstraint = nullptr;
}

void Player::ClearLevel(Data& data) {
  engine::Log::Info("ClearLevel");
  if (data.user.test0.find("WinDance") != std::string::npos) Victory();
}

// Shooting stops whether or not the dance is played.
void Player::FailLevel(Data& data) {
  StopAutoShoot();
  if (data.user.test0.find("WinDance") != std::string::npos) Victory();
}

// The name takes effect at the next fall test. Since it is not "Idle", it also makes the gun arm
// stop aiming until EndNextLevel.
void Player::StartNextLevel(Data&) { _animationName = "HangingIdle"; }
void Player::EndNextLevel(Data&) { _animationName = "Idle"; }

// The target of a hit is remembered even when no gun is held. The gun's routine runs on this
// character, so the shot continues over later frames.
void Player::Shoot(engine::Vector3 target, bool hit) {
  if (hit)
    _prevTarget = target;
  else
    target = _prevTarget;
  if (GunBase* gun = _gun.get()) StartCoroutine(gun->CoShoot(target, *this));
}

void Player::SetAim(engine::Vector3 target) {
  engine::Transform* aim = _aimTransform.get();
  if (!aim) return;
  aim->set_position(target);
  if (_shotTweener.value.IsActive()) _shotTweener.value.Complete();
  const float kick = _gun ? _gun->shootAnimationY : 7.5f;
  // Two yoyo loops of 0.15 s make one kick up and back, 0.3 s in total. With no gun, a point at
  // height 2 rises to 9.5 and returns to 2.
  _shotTweener.value = engine::Tweens::MoveY(aim, aim->position().y + kick, 0.15f);
  _shotTweener.value.SetEase(engine::Ease::OutQuint).SetLoops(2, engine::LoopType::Yoyo);
}

void Player::OnKilled() {
  _isKilled = true;
  if (_reported) return;
  // Set before the call below, so that a further kill raised while the manager handles this one is
  // not reported again.
  _reported = true;
  if (GameManager* gm = GameManager::instance()) gm->KillCharacter(*this);
}

// Holds back while an interstitial is showing, then shoots for as long as it is stepped. The
// interval is read anew in each round, so a changed gun sets the pace from the next wait; without
// a gun the wait is 2 to 5 seconds.
engine::Routine Player::CoAutoShoot(Data& data) {
  while (data.game.process.interstitial) co_yield nullptr;
  for (;;) {
    const engine::Vector2 interval = _gun ? _gun->shootInterval : engine::Vector2{2, 5};
    co_yield ManualCoroutine::CoWait(engine().random().Range(interval.x, interval.y));
    if (Player* user = UserCharacter(data); user && user->rigidbody()) Shoot(user->rigidbody()->position(), true);
  }
}

void Player::StopAutoShoot() { _coAutoShoot.value.reset(); }

// Compares the speed of the hips, in whatever direction, with the manager's threshold. When no
// time passes in the frame, or the constants or the hips are missing, the character counts as not
// falling and its named animation is played.
void Player::FallTest() {
  PlayerManager* manager = _manager.get();
  if (!manager)
    if (GameManager* gm = GameManager::instance()) manager = gm->player();
  const PlayerManager::Constant* c = manager ? manager->GetConstant() : nullptr;
  engine::Rigidbody* hips = rigidbody();
  const float dt = engine().time().deltaTime();
  if (c && c->落下アニメ && dt > 0 && hips && hips->velocity().magnitude() > c->落下しきい値) {
    _falling = true;
    if (_animationSource) _animationSource->Play("Falling");
  } else {
    _falling = false;
    if (!_animationName.empty() && _animationSource) _animationSource->Play(_animationName);
  }
}

void Player::UpdateArmAim() {
  CopyRotation* arm = _aimArm.get();
  CopyRotation* forearm = _aimForearm.get();
  if (!arm || !forearm) return;
  // Depends on the _falling value from this frame's FallTest, so it must run after it. A missing
  // constraint, as after the victory dance, also ends the aiming.
  const bool aim = !_isKilled && !_falling && _animationName == "Idle" && _lookAtConstraint;
  engine::Transform* point = aim ? _aimTransform.get() : nullptr;
  arm->AimAt(point, {0, -1, 0}, 50);
  forearm->AimAt(point);
}

void Player::Update() {
  FallTest();
  UpdateArmAim();
  engine::InputState* keys = engine().Get<engine::InputState>();
  if (keys && !_isEnemy && _animationSource) {
    if (keys->GetKeyDown("s")) _animationSource->Play("Fall");
    if (keys->GetKeyDown("d")) _animationSource->Play("Hit");
  }
  // The fall test and arm aim above still run for the dead, so that the arm lets go of the aim
  // point.
  if (_isKilled) return;
  if (_isEnemy) {
    if (keys && _data) {
      const char* names[3] = {"u", "j", "m"};
      const float lo[3] = {2, -2, -4}, hi[3] = {4, 2, -2};
      for (int i = 0; i < 3; ++i)
        if (keys->GetKeyDown(names[i]))
          if (Player* user = UserCharacter(*_data); user && user->rigidbody()) {
            engine::Vector3 p = user->rigidbody()->position();
            // Picks a height relative to the user's hips. With hips at height 10, "u" gives 12 to
            // 14, "j" 8 to 12 and "m" 6 to 8.
            p.y = engine().random().Range(p.y + lo[i], p.y + hi[i]);
            Shoot(p, true);
            _timer = std::numeric_limits<float>::max();
          }
    }
    _timer -= engine().time().deltaTime();
    if (_coAutoShoot.value) _coAutoShoot.value->MoveNext();
  }
  // Kill test at the muzzle (at the hips for a character holding no gun).
  engine::Transform* probe = _muzzleTransform.get();
  if (!probe && rigidbody()) probe = rigidbody()->transform();
  if (probe && probe->position().y <= 0) OnKilled();
  // Tested again because the kill test just above may have changed it; a character killed in this
  // frame skips the gun upkeep.
  if (_isKilled) return;
  if (onUpdate.value) onUpdate.value();
}

void Player::OnDestroy() {
  // A kick still under way would otherwise go on moving the aim point for a character that is
  // gone.
  if (_shotTweener.value.IsActive()) _shotTweener.value.Kill();
}

