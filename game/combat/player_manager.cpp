/*
 * Puts a level's fighters on their stands, turns taps into the user's shots and flies the user to
 * the next level. Copying templates is moved ahead of the level's start: PlanNextLevel works out
 * how many fighters and guns are wanted, PrepareOneCopy parks one inactive copy per call, and
 * StartLevel takes them through CopyOf and GunCopy, copying on the spot when none is left. The two
 * prepared lists carry this between levels, with the uses counted in the current level and the
 * highest number wanted so far. StartLevel spawns everyone before starting anyone, since fighters
 * aim at each other.
 */
#include "game/combat/player_manager.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input_state.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/camera/camera_manager.h"
#include "game/combat/bullet.h"
#include "game/combat/combat_content.h"
#include "game/combat/gun_base.h"
#include "game/combat/player.h"
#include "game/data/data.h"
#include "game/effects/effect_pools.h"
#include "game/effects/lerp_util.h"
#include "game/effects/vibration_manager.h"
#include "game/flow/manual_coroutine.h"
#include "game/input/input_manager.h"
#include "game/level/level.h"
#include "game/level/level_player.h"
#include "game/ui/drone_body.h"

// Clears a root and tells how many of this manager's bullets are on their way back to the pool.
// With five pooled bullets under the root, three of them asleep, the two active ones are sent back
// and the answer is 2.
std::size_t PlayerManager::DestroyChildren(engine::GameObject* root) {
  if (!root) return 0;
  std::size_t bullets = 0;
  for (engine::Transform* c : root->transform()->children()) {
    engine::GameObject* go = c->gameObject();
    if (go->recycler() && !go->activeSelf()) continue;  // already waiting in its pool
    // Compares with the bullet pool itself because the bullet root also holds pooled hit effects,
    // which must not be counted as bullets.
    if (go->recycler() == &_bullets.value) ++bullets;
    engine().scene().DestroyOverFrames(go);  // freed over the next frames (a pooled copy goes back)
  }
  return bullets;
}

engine::ObjectPool& PlayerManager::bullets() {
  engine::ObjectPool& pool = _bullets.value;
  engine::GameObject* tmpl = engine().resources().LoadTemplate("Bullet");
  // Runs on each request, so the pool is given the current template and bullet root even if they
  // were not there earlier.
  pool.Setup(engine().scene(), tmpl, bulletRoot ? bulletRoot->transform() : nullptr);
  return pool;
}

void PlayerManager::WarmPools(std::size_t bulletsReturning) {
  // Bullets sent back over the coming frames are not in the pool yet, so they are taken off the
  // number to make. The min keeps the unsigned subtraction from wrapping: with more bullets
  // returning than kWarmBullets, it asks for 0.
  bullets().Warm(kWarmBullets - std::min(bulletsReturning, kWarmBullets));
  engine::Engine& e = engine();
  EffectPools& pools = EffectPools::Of(e);
  engine::Transform* bulletsAt = bulletRoot ? bulletRoot->transform() : nullptr;
  engine::Transform* effectsAt = effectRoot ? effectRoot->transform() : nullptr;
  // The hit effect is known only through the bullet template, so without that template or its
  // Bullet component this effect is not warmed.
  if (engine::GameObject* tmpl = bullets().templateObject())
    if (Bullet* bullet = tmpl->GetComponent<Bullet>(); bullet && bullet->hitfx())
      pools.Warm(*bullet->hitfx(), bulletsAt, kWarmEffects);
  if (engine::GameObject* blood = e.resources().LoadTemplate("Effects/Bloods")) pools.Warm(*blood, effectsAt, kWarmEffects);
  if (engine::GameObject* tracer = e.resources().LoadTemplate("Effects/Tracer")) pools.Warm(*tracer, nullptr, kWarmEffects);
}

void PlayerManager::Setup(const Links& links) {
  playerRoot = links.playerRoot;
  bulletRoot = links.bulletRoot;
  _drone = links.drone;
}

void PlayerManager::SetConstants(std::vector<Constant> sets, std::string constantName) {
  _constantName = std::move(constantName);
  constants = std::move(sets);
  // Made once and kept when the constants are set again, so effects already under it keep their
  // parent.
  if (!effectRoot) effectRoot = engine().scene().CreateGameObject("EffectRoot", transform());
}

void PlayerManager::Initialize() {
  // Constants given earlier are kept; the stock content is installed only when there are none.
  if (constants.empty()) InstallCombatContent(engine(), *this);
  HideDrone();
}

void PlayerManager::HideDrone() {
  if (!_drone) return;
  if (DroneBody* body = _drone->GetComponent<DroneBody>())
    body->Initialize();
  else
    _drone->SetActive(false);
}

void PlayerManager::StartGame() {
  DestroyChildren(playerRoot.get());
  DestroyChildren(bulletRoot.get());
}

// Falls back to the first set when no name matches, and gives null only when there are no sets.
// The pointer leads into the list, so it must not be kept across a call of SetConstants.
const PlayerManager::Constant* PlayerManager::GetConstant() const {
  for (const Constant& c : constants)
    if (c.名前 == _constantName) return &c;
  return constants.empty() ? nullptr : &constants.front();
}

namespace {

// The copy's character meshes go to `layer`; gives its Player.
Player* Dress(engine::GameObject* go, int layer) {
  // Passes a missing copy on as null, which lets StartLevel skip the stand with a single test.
  if (!go) return nullptr;
  for (engine::MeshRenderer* r : go->GetComponentsInChildren<engine::MeshRenderer>(true))
    if (r->gameObject()->name() == "Skin") r->gameObject()->set_layer(layer);
  return go->GetComponent<Player>();
}

}  // namespace

// Finds a template's entry by its address, adding an empty one at first sight. Adding can move the
// list's storage, so a returned reference must be used before the next call on the same list.
PlayerManager::Prepared& PlayerManager::EntryOf(std::vector<Prepared>& list, engine::GameObject& prefab) {
  for (Prepared& p : list)
    if (p.prefab.get() == &prefab) return p;
  return list.emplace_back(Prepared{&prefab, {}, 0, 0});
}

PlayerManager::Prepared& PlayerManager::CountUse(std::vector<Prepared>& list, engine::GameObject& prefab) {
  Prepared& p = EntryOf(list, prefab);
  ++p.used;
  // The peak follows the uses: with used and most both at 3, a fourth use makes both 4, and the
  // next top-up aims for four parked copies.
  p.most = std::max(p.most, p.used);
  return p;
}

// Forecasts what StartLevel will take for a level. The choice of template here must match
// StartLevel's for fighters and Player::Set's for guns; otherwise the wrong copies are parked and
// the right ones are still made during the start.
void PlayerManager::CountDemand(const engine::GameObject& level, const Data& data) {
  const Constant* constant = GetConstant();
  if (!constant) return;
  std::vector<LevelPlayer*> stands;
  // Inactive stands are included because the next level may be waiting hidden.
  level.GetComponentsInChildren<LevelPlayer>(stands, true);
  // Counts per template, in the order first met; a level has a handful of templates.
  std::vector<std::pair<engine::GameObject*, int>> fighters, guns;
  auto count = [](std::vector<std::pair<engine::GameObject*, int>>& list, engine::GameObject* prefab) {
    if (!prefab) return;
    for (auto& [p, n] : list)
      if (p == prefab) {
        ++n;
        return;
      }
    list.emplace_back(prefab, 1);
  };
  engine::Resources& resources = engine().resources();
  for (const LevelPlayer* stand : stands) {
    GunType gun = stand->gunType;
    if (stand->user) {
      count(fighters, constant->playerPrefab.get());
      gun = data.user.gunType;
    } else {
      count(fighters, stand->modelType == ModelType::Boss ? constant->enemyBossPrefab.get() : constant->enemyPrefab.get());
      if (data.user.testHandGun) gun = GunType::HandGun;
    }
    count(guns, resources.LoadTemplate(GunTypeExtention::GetPath(gun)));
  }
  for (auto& [prefab, n] : fighters) {
    Prepared& p = EntryOf(_prepared.value, *prefab);
    // Raises the peak and does not lower it. A level with three enemies of one template lifts a
    // peak of 2 to 3, but leaves a peak of 5 alone.
    p.most = std::max(p.most, n);
  }
  for (auto& [prefab, n] : guns) {
    Prepared& p = EntryOf(_preparedGuns.value, *prefab);
    p.most = std::max(p.most, n);
  }
}

// Hands out the copy parked last and removes it from the list, so ownership passes to the caller.
// The copy is still inactive, and the caller has to wake it.
engine::GameObject* PlayerManager::TakePrepared(Prepared& p, engine::Transform* parent) {
  while (!p.copies.empty()) {
    engine::GameObject* go = p.copies.back().get();
    p.copies.pop_back();
    // A parked copy may have been destroyed meanwhile; its empty reference is dropped and the next
    // one tried.
    if (!go) continue;
    // The same pose as a fresh copy: the template's local pose under the parent.
    go->transform()->SetParent(parent, false);
    return go;
  }
  return nullptr;
}

void PlayerManager::DropDead(engine::Scene& scene, std::vector<Prepared>& list) {
  for (Prepared& p : list) {
    // Empty references must go first, because TopUpOne compares the list's size with the peak and
    // would take them for usable copies.
    std::erase_if(p.copies, [](const engine::Ref<engine::GameObject>& c) { return !c; });
    if (!p.prefab) {  // its template is gone: nothing will take these
      for (auto& c : p.copies) scene.Destroy(c.get());
      p.copies.clear();
    }
  }
}

// Makes at most one copy, so that the cost can be spread over several calls. With a peak of 3 and
// one copy parked, two calls fill the entry and a third moves on to the next; false means nothing
// is short.
bool PlayerManager::TopUpOne(engine::Scene& scene, std::vector<Prepared>& list) {
  for (Prepared& p : list) {
    engine::GameObject* prefab = p.prefab.get();
    if (!prefab || static_cast<int>(p.copies.size()) >= p.most) continue;
    engine::GameObject* copy = scene.Instantiate(*prefab, nullptr);
    if (copy->activeSelf()) copy->SetActive(false);  // a template kept active is parked asleep
    p.copies.emplace_back(copy);
    return true;
  }
  return false;
}

engine::GameObject* PlayerManager::CopyOf(engine::GameObject& prefab, const engine::Transform& stand) {
  engine::Transform* parent = playerRoot ? playerRoot->transform() : nullptr;
  // The use is counted before looking for a copy, so a level that runs out still raises the peak
  // for the next top-up.
  if (engine::GameObject* go = TakePrepared(CountUse(_prepared.value, prefab), parent)) {
    go->transform()->SetPositionAndRotation(stand.position(), stand.rotation());
    return go;
  }
  return engine().scene().Instantiate(prefab, stand.position(), stand.rotation(), parent);
}

// Leaves the gun's pose and waking to Player::SetGun. Gun changes during play pass through here
// too and count as uses of the current level.
engine::GameObject* PlayerManager::GunCopy(engine::GameObject& gun, engine::Transform& hand) {
  if (engine::GameObject* go = TakePrepared(CountUse(_preparedGuns.value, gun), &hand)) return go;
  return engine().scene().Instantiate(gun, &hand);
}

void PlayerManager::PrepareNextLevel(const engine::GameObject* nextLevel, const Data* data) {
  PlanNextLevel(nextLevel, data);
  // Ends because each successful call brings one entry a copy nearer to its peak.
  while (PrepareOneCopy()) {
  }
}

// Has to run before the calls of PrepareOneCopy that it plans for. Without a level or data it just
// clears out dead copies and keeps the earlier peaks.
void PlayerManager::PlanNextLevel(const engine::GameObject* nextLevel, const Data* data) {
  if (nextLevel && data) CountDemand(*nextLevel, *data);
  engine::Scene& scene = engine().scene();
  DropDead(scene, _prepared.value);
  DropDead(scene, _preparedGuns.value);
}

bool PlayerManager::PrepareOneCopy() {
  engine::Scene& scene = engine().scene();
  // Guns get their turn once no fighter is short, since the second call runs only when the first
  // made nothing.
  return TopUpOne(scene, _prepared.value) || TopUpOne(scene, _preparedGuns.value);
}

void PlayerManager::StartLevel(Data& data) {
  DestroyChildren(playerRoot.get());
  // The count must be taken here, while the flying bullets are still active, for WarmPools to know
  // what is coming back.
  const std::size_t bulletsReturning = DestroyChildren(bulletRoot.get());
  HideDrone();
  WarmPools(bulletsReturning);
  LevelData& level = data.game.level;
  Level* current = level.currentLevel.get();
  const Constant* constant = GetConstant();
  // The old fighters are gone by this point, so leaving here gives an empty stage. A missing level
  // is passed over silently, missing constants are logged.
  if (!current || !constant) {
    if (!constant) engine::Log::Error("[PlayerManager.StartLevel] no character constants");
    return;
  }
  const int layer = data.constant.characterLayer;
  // Uses are counted per level, so they restart before the first copy is taken. The peaks stay.
  for (Prepared& p : _prepared.value) p.used = 0;
  for (Prepared& p : _preparedGuns.value) p.used = 0;
  for (LevelPlayer* stand : current->levelPlayers()) {
    if (stand->user) {
      engine::GameObject* prefab = constant->playerPrefab.get();
      Player* p = prefab ? Dress(CopyOf(*prefab, *stand->transform()), layer) : nullptr;
      if (!p) continue;
      // Must precede Set, which arms the fighter through this manager and would otherwise pass
      // over the parked guns.
      p->set_manager(this);
      p->gameObject()->SetActive(true);
      p->Set(data, *stand);
      level.player = p;
    } else {
      engine::GameObject* prefab = stand->modelType == ModelType::Boss ? constant->enemyBossPrefab.get()
                                                                       : constant->enemyPrefab.get();
      Player* p = prefab ? Dress(CopyOf(*prefab, *stand->transform()), layer) : nullptr;
      if (!p) continue;
      p->set_manager(this);
      p->gameObject()->SetActive(true);
      p->Set(data, *stand);
      level.enemies.emplace_back(p);
    }
  }
  // A separate pass after the spawning: the user aims at the first enemy and the enemies at the
  // user, so both sides must already be in the level data.
  if (Player* user = level.player.get()) user->StartLevel();
  for (auto& e : level.enemies)
    if (Player* enemy = e.get()) enemy->StartLevel();
}

// Turns a screen point into a world point within 100 units. On false `target` is left untouched,
// and the caller has to treat the tap as a miss.
bool PlayerManager::TapTarget(CameraManager& camera, engine::Vector2 screen, engine::Vector3& target) {
  engine::Camera* cam = camera.mainCamera();
  auto* world = camera.engine().Get<engine::PhysicsWorld>();
  if (!cam || !world) return false;
  const engine::Ray ray = cam->ScreenPointToRay({screen.x, screen.y, 0});
  engine::RaycastHit hit;
  // The mask takes in every layer except layer 10.
  if (!world->Raycast(ray.origin, ray.direction, hit, 100, ~(1 << 10))) return false;
  if (hit.collider && hit.collider->GetComponent<HitIgnore>()) {
    engine::Collider* aim = camera.collider();
    engine::RaycastHit second;
    // Tests the same ray against the camera's aim collider alone, so whatever else lies behind the
    // ignored collider does not matter.
    if (!aim || !aim->Raycast(ray.origin, ray.direction, second, 100)) return false;
    target = second.point;
    return true;
  }
  target = hit.point;
  return true;
}

void PlayerManager::UpdateEvent(Data& data, CameraManager& camera, InputManager& input, VibrationManager& vibration) {
  if (!input.justDown()) return;
  Player* user = data.game.level.player.get();
  engine::Vector2 screen;
  if (auto* state = engine().Get<engine::InputState>()) {
    screen = state->mousePosition();
    // The finger with id 0 replaces the mouse position when there is one, so further fingers on
    // the screen do not move the shot.
    for (const engine::Touch& t : state->touches())
      if (t.fingerId == 0) screen = t.position;
  }
  engine::Vector3 target;
  const bool hit = TapTarget(camera, screen, target);
  // On a miss `target` holds no useful value; the false flag makes Shoot use the last real target
  // instead.
  if (user) user->Shoot(target, hit);
  vibration.Short();
}

void PlayerManager::ClearLevel(Data& data) {
  if (Player* user = data.game.level.player.get()) user->ClearLevel(data);
}

// Reaches the enemies alone: their timed shooting must end, while the user has none to stop.
void PlayerManager::FailLevel(Data& data) {
  for (auto& e : data.game.level.enemies)
    if (Player* enemy = e.get()) enemy->FailLevel(data);
}

// Carries the user by the hips to the first stand of the next level. The nextLevel flag is up for
// the whole flight and is lowered on the early exit as well as at the end. `data` is used after
// each wait, so it must outlive the routine.
engine::Routine PlayerManager::CoNextLevel(Data& data) {
  engine::Log::Info("CoNextLevel");
  LevelData& level = data.game.level;
  Level* next = level.nextLevel.get();
  if (!next) co_return;
  data.game.process.nextLevel = true;
  Player* user = level.player.get();
  // The user can be destroyed while the routine waits, so after the first yield it is reached
  // through this reference and not through the raw pointer. The hips, the stand and the drone are
  // held the same way.
  engine::Ref<Player> userRef(user);
  engine::Transform* hips = user && user->rigidbody() ? user->rigidbody()->transform() : nullptr;
  std::vector<LevelPlayer*> stands = next->levelPlayers();
  if (!user || !hips || stands.empty()) {
    data.game.process.nextLevel = false;
    co_return;
  }
  user->gameObject()->SetActive(true);
  hips->gameObject()->SetActive(true);
  engine::Ref<engine::Transform> a(hips);
  engine::Ref<engine::Transform> b(stands.front()->transform());
  const engine::Vector3 p = hips->position();
  user->StartNextLevel(data);
  engine::Ref<engine::GameObject> drone = _drone;
  // With the drone's behaviour its three flights run; a plain prop is just shown above the hips.
  engine::Ref<DroneBody> body(drone ? drone->GetComponent<DroneBody>() : nullptr);
  if (body) {
    engine::Routine down = body->CoDown();
    co_yield down;
  } else {
    if (drone) {
      drone->SetActive(true);
      drone->transform()->set_position(p + engine::Vector3{0, 1.5f, 0});
    }
    engine::Routine wait = ManualCoroutine::CoWait(0.3f);
    co_yield wait;
  }
  engine::Routine move = body ? body->CoMove() : engine::Routine();
  // Decided once before the flight, so a drone with its own behaviour is not moved by the code
  // below even if that behaviour disappears on the way.
  const bool plain = !body;
  co_yield engine::MakeRoutine([&] {
    return LerpUtil::CoLinear(1.5f, [a, b, p, drone, move, plain](float r) mutable {
      // Steps the drone's own flight in time with the hips, and does so before the check below, so
      // it goes on even if the hips or the stand are gone.
      move.MoveNext();
      if (!a || !b) return;
      // Read at each step, so a stand that moves is still met.
      const engine::Vector3 to = b->position();
      engine::Vector3 now = a->position();
      now.x = p.x + (to.x - p.x) * r;
      now.z = p.z + (to.z - p.z) * r;
      // Unlike x and z, which run evenly from the starting point, the height closes the fraction r
      // of what is left from its current value. From height 1 to a goal of 5, a step at r = 0.5
      // gives 3 and one at 0.6 then gives 4.2, so it climbs early and lands exactly on the goal at
      // r = 1.
      now.y = now.y + (to.y + 2 - now.y) * r;
      a->set_position(now);
      if (plain && drone) drone->transform()->set_position(now + engine::Vector3{0, 1.5f, 0});
    });
  });
  if (Player* u = userRef.get()) u->EndNextLevel(data);
  // Looked up again because the drone may have gone during the flight; the plain ending then
  // applies.
  if (DroneBody* d = body.get()) {
    engine::Routine up = d->CoUp();
    co_yield up;
  } else {
    engine::Routine wait = ManualCoroutine::CoWait(0.3f);
    co_yield wait;
    if (drone) drone->SetActive(false);
  }
  data.game.process.nextLevel = false;
}
