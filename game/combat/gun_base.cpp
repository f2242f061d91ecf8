/*
 * Fires the guns: a trigger pull is a coroutine that plays the shot sound, spawns bullets through
 * FireBullet, hands the returned direction to Recoil and passes the target to SetAim. The hand gun
 * and the shotgun use _shooting to ignore a pull while another is running; the machine gun loops
 * until the user lets go or an enemy's count is spent. Managers are looked up at each use, and a
 * missing one skips its sound, vibration or re-aiming without stopping the shot. Routines that
 * touch the gun or the player after a wait hold Refs and check them first, since either may be
 * destroyed meanwhile.
 */
#include "game/combat/gun_base.h"

#include <cmath>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input_state.h"
#include "engine/render/camera.h"
#include "game/camera/camera_manager.h"
#include "game/combat/bullet.h"
#include "game/combat/fighter_balance.h"
#include "game/combat/player.h"
#include "game/combat/player_manager.h"
#include "game/data/data.h"
#include "game/effects/vibration_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/manual_coroutine.h"
#include "game/support/sound_manager.h"

namespace GunTypeExtention {

const char* Name(GunType type) {
  switch (type) {
    case GunType::HandGun: return "HandGun";
    case GunType::MachineGun: return "MachineGun";
    case GunType::ShotGun: return "ShotGun";
  }
  return "Unknown";
}

std::string GetPath(GunType type) {
  // Without this check an unknown code would give "Guns/Unknown", which looks like a real path;
  // the empty string lets a caller tell.
  if (!IsValidGunCode(static_cast<int>(type))) return {};
  return std::string("Guns/") + Name(type);
}

std::string GetIcon(GunType type) {
  if (!IsValidGunCode(static_cast<int>(type))) return {};
  return std::string("GunIcons/") + Name(type);
}

}  // namespace GunTypeExtention

namespace {

// Null when there is no game manager or it has no data yet; the shotgun then uses its default
// recoil.
const UserData* User() {
  GameManager* gm = GameManager::instance();
  return gm && gm->data() ? &gm->data()->user : nullptr;
}

// The primary pointer (touch 0, or the left mouse button) is held.
bool PrimaryPointerHeld(engine::Engine& e, engine::Vector2& position) {
  // Touches are tried before the mouse. The position is written only when the result is true.
  auto* input = e.Get<engine::InputState>();
  if (!input) return false;
  for (const engine::Touch& t : input->touches())
    if (t.fingerId == 0 && t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled) {
      position = t.position;
      return true;
    }
  if (input->GetMouseButton(0)) {
    position = input->mousePosition();
    return true;
  }
  return false;
}

// The point under the pointer on the camera's aim collider, when the ray meets it.
bool AimAtPointer(engine::Engine& e, engine::Vector3& target) {
  // On every false return the target is left as it was, which lets ReaimAndVibrate ignore the
  // result.
  GameManager* gm = GameManager::instance();
  CameraManager* cam = gm ? gm->camera() : nullptr;
  if (!cam || !cam->mainCamera() || !cam->collider()) return false;
  engine::Vector2 screen;
  auto* input = e.Get<engine::InputState>();
  if (!input) return false;
  // With nothing held, as when the finger has just lifted, the mouse position stands in for the
  // pointer.
  if (!PrimaryPointerHeld(e, screen)) screen = input->mousePosition();
  engine::Ray ray = cam->mainCamera()->ScreenPointToRay({screen.x, screen.y, 0});
  engine::RaycastHit hit;
  if (!cam->collider()->Raycast(ray.origin, ray.direction, hit, 100)) return false;
  target = hit.point;
  return true;
}

// When the ray misses the aim collider, the target keeps its earlier value and the phone still
// vibrates.
void ReaimAndVibrate(engine::Engine& e, engine::Vector3& target) {
  AimAtPointer(e, target);
  if (GameManager* gm = GameManager::instance(); gm && gm->vibration()) gm->vibration()->Short();
}

}  // namespace

// The co_yield is what makes this body a coroutine.
engine::Routine GunBase::CoShoot(engine::Vector3, Player&) { co_yield nullptr; }

// Braces evaluate from left to right, so x, y and z are drawn from the shared generator in a fixed
// order. An aimRange.x of 0.5 gives an x error between -0.5 and 0.5.
engine::Vector3 GunBase::RandomAimError() const {
  engine::Random& r = engine().random();
  return {r.Range(-aimRange.x, aimRange.x), r.Range(-aimRange.y, aimRange.y), r.Range(-aimRange.z, aimRange.z)};
}

engine::Vector3 GunBase::FireBullet(engine::Vector3 from, engine::Vector3 aim, Player& player, float bulletPower) {
  engine::Vector3 direction = (aim - from).normalized();
  // When the aim point practically coincides with the start there is no direction to normalize,
  // and the shooter's forward is used so that LookRotation and the launch get a usable vector.
  if (direction.sqrMagnitude() < 1e-8f) direction = player.transform()->forward();
  engine::Engine& e = engine();
  engine::Transform* parent = nullptr;
  PlayerManager* pm = player.manager();
  // A player without a manager of its own borrows the game's; if that is missing too, the bullet
  // is made from the template instead of taken from the manager's store.
  if (!pm)
    if (GameManager* gm = GameManager::instance()) pm = gm->player();
  if (pm && pm->bulletParent()) parent = pm->bulletParent()->transform();
  const engine::Quaternion facing = engine::Quaternion::LookRotation(direction);
  engine::GameObject* go = nullptr;
  if (pm) {
    go = pm->bullets().Get(from, facing);
  } else if (engine::GameObject* tmpl = e.resources().LoadTemplate("Bullet")) {
    go = e.scene().Instantiate(*tmpl, from, facing, parent);
  }
  if (go) {
    // Enemy bullets get this layer too; the side is told by the isEnemy flag given to Shoot. The
    // object is made active before it is launched.
    go->set_layer(Constant::Shared().playerBulletLayer);
    go->SetActive(true);
    if (auto* bullet = go->GetComponent<Bullet>()) {
      bullet->Shoot(direction, kShootPower, player.isEnemy(), bulletPower, &player);
    }
  }
  // The flash and the returned direction do not depend on a bullet having been made, so the caller
  // can still apply recoil.
  if (shootFX) shootFX->Play();
  return direction;
}

// Pushes against the shot: direction (0, 0, 1) with recoil 6 gives (0, 0, -6). A player without a
// right-hand body gets no kick.
void GunBase::Recoil(Player& player, engine::Vector3 direction, float recoil) {
  engine::Rigidbody* hand = player.rightHandRigidbody();
  if (!hand) return;
  // The kick throws the arm back, not the fighter: its body takes up the push.
  if (FighterBalance* balance = player.GetComponent<FighterBalance>())
    balance->Kick(*hand, -direction * recoil);
  else
    hand->AddForce(-direction * recoil, engine::ForceMode::Impulse);
}

// shotSound is virtual, so each gun class preloads its own sound through this one method.
void GunBase::Start() {
  if (GameManager* gm = GameManager::instance(); gm && gm->sound()) gm->sound()->Preload(shotSound());
}

void GunBase::PlaySe(const char* name) {
  if (GameManager* gm = GameManager::instance(); gm && gm->sound()) gm->sound()->PlaySe(name, 0, false, true, 1, 0);
}

// ---- hand gun ----

engine::Routine HandGun::CoShoot(engine::Vector3 targetPosition, Player& player) {
  // A pull during the rest after a shot ends here, without sound or bullet.
  if (_shooting) co_return;
  _shooting = true;
  engine::Ref<GunBase> self(this);
  PlaySe(shotSound());
  const bool enemy = player.isEnemy();
  // The user's shot goes exactly where it was aimed; only enemies miss at random. They also hit
  // with half the power, 5 against 10, and feel less recoil.
  engine::Vector3 error = enemy ? RandomAimError() : engine::Vector3::zero();
  engine::Vector3 from = muzzleTransform ? muzzleTransform->position() : transform()->position();
  engine::Vector3 dir = FireBullet(from, targetPosition + error, player, enemy ? 5.0f : 10.0f);
  Recoil(player, dir, enemy ? 1.0f : 6.0f);
  player.SetAim(targetPosition);
  // The flag stays up through this wait, which is what limits the rate of fire.
  co_yield ManualCoroutine::CoWait(engine().random().Range(bulletInterval.x, bulletInterval.y));
  // The gun may have been destroyed during the wait, so the flag is written only through a Ref
  // that still holds.
  if (self) self->_shooting = false;
}

// ---- machine gun ----

engine::Routine MachineGun::CoShoot(engine::Vector3 targetPosition, Player& player) {
  // Not a coroutine itself: it picks one and returns it for the caller to run.
  if (player.isEnemy()) return CoShootEnemy(targetPosition, player);
  return CoShootUser(targetPosition, player);
}

// Fires first and looks at the pointer afterwards, so even the shortest tap gives one bullet. The
// target is a local copy that is re-aimed before each further bullet, with a fresh error added per
// shot.
engine::Routine MachineGun::CoShootUser(engine::Vector3 targetPosition, Player& player) {
  engine::Ref<GunBase> self(this);
  engine::Ref<Player> shooter(&player);
  engine::Engine& e = engine();
  engine::Vector3 target = targetPosition;
  for (;;) {
    PlaySe(shotSound());
    engine::Vector3 from = muzzleTransform ? muzzleTransform->position() : transform()->position();
    engine::Vector3 dir = FireBullet(from, target + RandomAimError(), player, 6);
    Recoil(player, dir, 5);
    player.SetAim(target);
    // The pause after the bullet, watching the finger each frame.
    const float pause = e.random().Range(bulletInterval.x, bulletInterval.y);
    float waited = 0;
    bool held = true;
    for (;;) {
      co_yield nullptr;
      // Has to come straight after the yield, before the gun or the player reference is used
      // again.
      if (!self || !shooter) co_return;
      engine::Vector2 pointer;
      if (!PrimaryPointerHeld(e, pointer)) {
        held = false;
        break;
      }
      // Time is counted in whole frames and must exceed the pause: with a pause of 0.1 and frames
      // of 0.03 it reaches 0.12 on the fourth frame, and the next bullet leaves then.
      waited += e.time().deltaTime();
      if (waited > pause) break;
    }
    // Runs after a release too, so the end of a burst brings one last vibration.
    ReaimAndVibrate(e, target);
    if (!held) co_return;
  }
}

// The number of bullets is drawn once and cut to a whole number, so a draw of 4.7 means four.
engine::Routine MachineGun::CoShootEnemy(engine::Vector3 targetPosition, Player& player) {
  engine::Ref<GunBase> self(this);
  engine::Ref<Player> shooter(&player);
  // The burst keeps its first target and makes no vibration: the user's finger and phone are not
  // the enemy's.
  int n = static_cast<int>(engine().random().Range(bulletCount.x, bulletCount.y));
  for (;;) {
    PlaySe(shotSound());
    engine::Vector3 from = muzzleTransform ? muzzleTransform->position() : transform()->position();
    engine::Vector3 dir = FireBullet(from, targetPosition + RandomAimError(), player, 6);
    Recoil(player, dir, 5);
    player.SetAim(targetPosition);
    // Tested after the shot, so a count of zero still fires one bullet, and before the wait, so
    // the routine ends with its last bullet.
    if (--n <= 0) co_return;
    co_yield ManualCoroutine::CoWait(engine().random().Range(bulletInterval.x, bulletInterval.y));
    if (!self || !shooter) co_return;
  }
}

// ---- shotgun ----

float ShotGun::RecoilFor(bool testShotGun0, bool testShotGun1) {
  // testShotGun1 is tested first and wins when both switches are on: 10, not 0.
  if (testShotGun1) return 10;
  if (testShotGun0) return 0;
  return 30;
}

// All the work is done before the only yield and nothing is touched after it, so no Ref is needed.
engine::Routine ShotGun::CoShoot(engine::Vector3 targetPosition, Player& player) {
  if (_shooting) co_return;
  _shooting = true;
  const UserData* user = User();
  const float recoil = user ? RecoilFor(user->testShotGun0, user->testShotGun1) : RecoilFor(false, false);
  engine::Random& r = engine().random();
  // A random start angle turns the whole ring, so two shots do not land in the same pattern.
  const float a0 = r.Range(0.0f, 2 * std::numbers::pi_v<float>);
  engine::Vector3 muzzle = muzzleTransform ? muzzleTransform->position() : transform()->position();
  engine::Vector3 dir;
  for (int k = 0; k < 5; ++k) {
    // Five bullets share the full turn, 72 degrees apart.
    const float a = a0 + static_cast<float>(k) * 2 * std::numbers::pi_v<float> / 5;
    const float jz = r.Range(-0.2f, 0.2f);
    const float jy = r.Range(-0.2f, 0.2f);
    // The ring has radius 0.2 in the world's y-z plane, and the jitter keeps each offset within
    // 0.4 per axis. With a = 0 and no jitter it is (0, 0.2, 0).
    engine::Vector3 offset{0, std::cos(a) * 0.2f + jy, std::sin(a) * 0.2f + jz};
    PlaySe(shotSound());
    // The same y and z offset is added to start and target and cancels out, so the five bullets
    // fly parallel and the ring does not widen with distance.
    dir = FireBullet(muzzle + engine::Vector3{0.2f, offset.y, offset.z}, targetPosition + offset, player, 5);
  }
  // One kick for the whole shot; since the bullets fly parallel, the last direction serves for all
  // five.
  Recoil(player, dir, recoil);
  player.SetAim(targetPosition);
  _shooting = false;
  co_yield nullptr;
}
