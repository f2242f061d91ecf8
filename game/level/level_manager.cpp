/*
 * Builds the playable level from prefabs under one root object, poses and adjusts it, and runs the
 * shark's attack as a coroutine. To spread the cost of a start, PlanNextLevel picks the prefabs,
 * repeated PrepareOneCopy calls make hidden copies, and PrepareDebrisAhead follows once all of
 * them exist. StartLevel clears the old level and takes those copies through CopyOfLevel,
 * instantiating whatever was not prepared. The plan is the state these share, and planning and
 * starting must compute the same group of levels for the copies to be used.
 */
#include "game/level/level_manager.h"

#include <vector>

#include "engine/camera_rig/path_follower.h"
#include "engine/core/component_cast.h"
#include "engine/core/engine.h"
#include "game/combat/player.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"
#include "game/combat/block_base.h"
#include "game/combat/blocks.h"
#include "game/combat/mesh_breaker.h"
#include "game/effects/particle_manager.h"
#include "game/data/data.h"
#include "game/level/i_start_level.h"
#include "game/level/level.h"
#include "game/level/level_asset_manager.h"
#include "game/level/level_player.h"
#include "game/level/level_root.h"

LevelManager::LevelManager() = default;
// Only the links are carried over; the plan, the scratch lists and any attack under way start out
// default in the copy. A new link has to be added both here and in Setup.
LevelManager::LevelManager(const LevelManager& o)
    : ComponentBase(o), root(o.root), bgRoot(o.bgRoot), _bevelMesh(o._bevelMesh), _shark(o._shark),
      _sharkAnimator(o._sharkAnimator), _sharkPath(o._sharkPath), _sharkParticle1(o._sharkParticle1), _sharkParticle2(o._sharkParticle2) {}
LevelManager::~LevelManager() = default;

void LevelManager::Setup(Links links) {
  root = links.root;
  bgRoot = links.bgRoot;
  _bevelMesh = std::move(links.bevelMesh);
  _shark = links.shark;
  _sharkAnimator = links.sharkAnimator;
  _sharkPath = links.sharkPath;
  _sharkParticle1 = links.sharkParticle1;
  _sharkParticle2 = links.sharkParticle2;
}

void LevelManager::Initialize() {
  if (!root) return;
  // The old level leaves play at the end of this frame; its memory is given back over the next ones.
  for (engine::Transform* child : root->transform()->children()) engine().scene().DestroyOverFrames(child->gameObject());
}

std::string LevelManager::BackgroundName(const Data& data) {
  // With the flag set, level 9 still gets "Fog" and level 10 gets "SeaShark". StartLevel compares
  // the result with the names of bgRoot's children, so both must match exactly.
  return data.user.testBgFog && data.user.level <= 9 ? "Fog" : "SeaShark";
}

engine::Vector3 LevelManager::LayoutPosition(const Data& data, int i) {
  const UserData& u = data.user;
  bool drone = u.testDrone0 || u.testDrone1;
  float x = drone ? 40.0f : 0.0f;
  // testDrone0 alone gives the diagonal layout, and testDrone1 takes precedence when both are set:
  // copy 2 stands at 80, 0, 60 in the first case and at 80, 0, 0 in the second.
  float z = u.testDrone0 && !u.testDrone1 ? 30.0f : 0.0f;
  return {x * static_cast<float>(i), 0, z * static_cast<float>(i)};
}

int LevelManager::GroupSize(const Data& data) { return data.user.testDrone0 || data.user.testDrone1 ? 5 : 1; }

void LevelManager::PlanNextLevel(const Data& data, const LevelAssetManager& asset) {
  const int count = GroupSize(data);
  // Integer division rounds down to the start of the group: in drone mode level 7 gives 7 / 5 * 5
  // = 5, so levels 5 to 9 are built.
  const int first = (data.user.level / count) * count;
  std::vector<PreparedLevel> plan;
  for (int i = 0; i < count; ++i)
    if (engine::GameObject* prefab = asset.GetLevelPrefab(first + i)) {
      PreparedLevel next{prefab, nullptr, first + i == data.user.level};
      // Reuses a copy already made for the same prefab. The swap leaves the old entry empty, so
      // the copy is neither taken twice when a prefab repeats in the group nor destroyed below.
      for (PreparedLevel& p : _prepared.value)
        if (p.prefab.get() == prefab && p.copy && !next.copy) std::swap(next.copy, p.copy);
      plan.push_back(std::move(next));
    }
  // Must run before the plan is replaced, because the old entries are what still leads to these
  // hidden copies.
  for (PreparedLevel& p : _prepared.value)
    if (p.copy) engine().scene().Destroy(p.copy.get());
  _prepared.value = std::move(plan);
  _debrisAhead.value = false;
  _bevelAhead.value = data.user.testBevel;
}

bool LevelManager::PrepareOneCopy() {
  // Makes at most one copy per call, so the caller decides how the work is spread. Entries whose
  // prefab reference is empty are passed over and cannot hold up the plan.
  for (PreparedLevel& p : _prepared.value)
    if (p.prefab && !p.copy) {
      p.copy = engine().scene().InstantiateHidden(*p.prefab, nullptr);
      return true;
    }
  return false;
}

namespace {
// A TNT crate keeps its cube when the level's plain cubes take the bevelled mesh.
bool KeepsItsCube(const engine::GameObject& o) { return o.GetComponent<Tnt>() != nullptr; }

// Whether `c` will be active and enabled once the hidden copy rooted at `root` is switched on.
bool LiveOnceShown(const engine::Component& c, const engine::GameObject& root) {
  if (!c.enabled()) return false;
  // The walk stops short of the root, which is inactive only because the copy is still hidden. Any
  // inactive object between the two would keep the component off after the copy is shown.
  for (const engine::Transform* t = c.transform(); t && t->gameObject() != &root; t = t->parent())
    if (!t->gameObject()->activeSelf()) return false;
  return true;
}
}  // namespace

bool LevelManager::PrepareDebrisAhead() {
  if (_debrisAhead.value) return false;
  // Waits for the whole plan, so the debris needed by all copies is requested in a single pass.
  for (const PreparedLevel& p : _prepared.value)
    if (p.prefab && !p.copy) return false;
  _debrisAhead.value = true;
  std::vector<MeshBreaker*>& breakers = _breakerScratch.value;
  for (const PreparedLevel& p : _prepared.value) {
    engine::GameObject* copy = p.copy.get();
    if (!copy) continue;
    breakers.clear();
    // Inactive objects are included because the copies are still hidden; LiveOnceShown then drops
    // the breakers that would stay off.
    copy->GetComponentsInChildren<MeshBreaker>(breakers, true);
    for (MeshBreaker* b : breakers) {
      if (!LiveOnceShown(*b, *copy)) continue;
      // The level start gives the current level's plain cubes the bevelled mesh before its breakers ask.
      const engine::MeshFilter* filter = b->target() ? b->target()->GetComponent<engine::MeshFilter>() : nullptr;
      // StartLevel bevels the current level alone, so breakers in the other copies get null. The
      // mesh is worked out with the same KeepsItsCube rule as there; if the two differed, debris
      // would be prepared for a mesh the block does not have.
      const bool bevelled = p.current && _bevelAhead.value && filter;
      b->PrepareDebrisAhead(bevelled ? LevelRoot::MeshAfterReplacing(*filter, _bevelMesh, KeepsItsCube).get()
                                     : nullptr);
    }
  }
  breakers.clear();
  return true;
}

engine::GameObject* LevelManager::CopyOfLevel(engine::GameObject& prefab) {
  engine::Transform* parent = root ? root->transform() : nullptr;
  std::vector<PreparedLevel>& prepared = _prepared.value;
  for (auto it = prepared.begin(); it != prepared.end(); ++it) {
    engine::GameObject* go = it->copy.get();
    if (it->prefab.get() != &prefab || !go) continue;
    // Removed before it is handed over, so a second request for the same prefab cannot receive the
    // same object. `go` was read first because erasing invalidates the iterator.
    prepared.erase(it);
    // As a fresh copy: the template's local pose under the parent, awake at once when the
    // template is active.
    go->transform()->SetParent(parent, false);
    if (prefab.activeSelf()) go->SetActive(true);
    return go;
  }
  return engine().scene().Instantiate(prefab, parent);
}

LevelData LevelManager::StartLevel(Data& data, LevelAssetManager& asset) {
  // Comes first because it destroys every child of root, which would include the new copies if
  // they were already there.
  Initialize();
  LevelData level;
  const UserData& u = data.user;
  const int count = GroupSize(data);
  const int first = (u.level / count) * count;

  for (int i = 0; i < count; ++i) {
    engine::GameObject* prefab = asset.GetLevelPrefab(first + i);
    // A missing prefab leaves its slot empty. If it was the current level's, currentLevel stays
    // unset, which the steps below check for.
    if (!prefab) continue;
    engine::GameObject* copy = CopyOfLevel(*prefab);
    copy->transform()->SetPositionAndRotation(LayoutPosition(data, i), engine::Quaternion::identity());
    copy->SetActive(true);
    Level* lv = copy->GetComponent<Level>();
    // At level 7 of group 5 to 9, the third copy is current and the fourth is next. At level 9 the
    // following level is outside the group, so nextLevel stays unset, as it does outside drone
    // mode.
    if (first + i == u.level) {
      level.currentLevel = lv;
      continue;
    }
    if (first + i == u.level + 1) level.nextLevel = lv;
    // Levels other than the current one stand frozen until their turn.
    for (engine::Rigidbody* body : copy->GetComponentsInChildren<engine::Rigidbody>(true)) body->set_isKinematic(true);
  }

  if (Level* current = level.currentLevel.get()) {
    // Blocks closer than 1.5 units to the player's start move to the player-block layer.
    engine::Vector3 start{};
    // Uses world positions, so it has to follow the placement above. If several stand points are
    // marked as user, the last one counts.
    for (LevelPlayer* p : current->levelPlayers())
      if (p->user) start = p->transform()->position();
    for (BlockBase* block : current->gameObject()->GetComponentsInChildren<BlockBase>())
      if (engine::Vector3::Distance(block->transform()->position(), start) < 1.5f)
        block->gameObject()->set_layer(data.constant.playerBlockLayer);
    // Plain cubes take the bevelled mesh; a TNT crate keeps its cube.
    if (u.testBevel)
      LevelRoot::ReplaceCubeMeshes(*current->gameObject(), _bevelMesh, KeepsItsCube);
  }

  if (bgRoot) {
    const std::string bg = BackgroundName(data);
    for (engine::Transform* child : bgRoot->transform()->children())
      child->gameObject()->SetActive(child->gameObject()->name() == bg);
  }

  // An attack shows one effect of each pool; a few copies wait so that it makes none.
  for (ParticleManager* pool : {_sharkParticle1.get(), _sharkParticle2.get()})
    if (pool) pool->Warm(kWarmSharkEffects);

  // The shark swims its path beside the current level until someone falls in.
  if (_shark) {
    _shark->SetActive(true);
    // Without a current level the path is placed relative to the origin.
    engine::Vector3 at = level.currentLevel ? level.currentLevel->transform()->position() : engine::Vector3{};
    if (_sharkPath) _sharkPath->transform()->set_position(at + engine::Vector3{4.82f, -0.3f, 0.85f});
    // An attack switches the follower off and leaves it off, so it is this line that sends the
    // shark back to its path.
    if (auto* follower = _shark->GetComponent<engine::PathFollower>()) follower->set_enabled(true);
  }
  return level;
}

void LevelManager::SharkKillPlayer(Data& data, Player& player) {
  // The coroutine keeps both arguments by reference across frames, so they must outlive the
  // attack.
  _coShark.Restart(CoSharkKillPlayer(data, player));  // its first part runs at once
}

void LevelManager::Update() { _coShark.MoveNext(); }

engine::Routine LevelManager::CoSharkKillPlayer(Data& data, Player& player) {
  // Raised before the first yield, so it is already set when SharkKillPlayer returns. Both ways
  // out of the routine lower it again.
  data.game.level.sharkEating = true;
  engine::GameObject* shark = _shark.get();
  if (!shark) {
    data.game.level.sharkEating = false;
    co_return;
  }
  static const std::string kSwim = "Great_shark_swim";
  if (engine::Animator* swim = _sharkAnimator.get()) swim->Play(kSwim);
  // Otherwise the follower and the loop below would both move the shark.
  if (auto* follower = shark->GetComponent<engine::PathFollower>()) follower->set_enabled(false);
  engine::Transform* t = shark->transform();
  engine::Vector3 s = t->position();
  // Read once, at the start: the shark heads for this spot even if the victim drifts on.
  engine::Vector3 h = player.rigidbody() ? player.rigidbody()->transform()->position() : player.transform()->position();
  engine::Vector3 t0{h.x, -0.3f, h.z};
  engine::Vector3 toVictim = t0 - s;
  // Aims 2 units short of the victim, and the loop ends within 2 units of that. At the same height
  // and 10 units away, the target is 8 units ahead and the shark swims about 6. From 4 units or
  // less the loop does not run at all.
  engine::Vector3 target = s + toVictim.normalized() * (toVictim.magnitude() - 2);
  while (engine::Vector3::Distance(t->position(), target) > 2) {
    float dt = engine().time().deltaTime();
    engine::Vector3 dir = target - t->position();
    dir.y = 0;
    // Skips turning when the target is straight above or below, where there is no horizontal
    // direction to look along.
    if (dir.sqrMagnitude() > 1e-6f)
      t->set_rotation(engine::Quaternion::RotateTowards(t->rotation(), engine::Quaternion::LookRotation(dir), 180 * dt));
    // Moves along its nose, not straight at the target. At 4 units and 180 degrees per second its
    // tightest circle has a radius of 4 / pi, about 1.3, inside the stopping distance of 2, so it
    // does not end up circling out of reach. Keep that relation when changing either speed.
    engine::Vector3 p = t->position() + t->forward() * (4 * dt);
    p.y = -0.3f;
    t->set_position(p);
    co_yield nullptr;
  }
  // The splashes appear at the target point, not at the victim, lifted by 0.3. A pool that is
  // unset or gives no object is skipped.
  for (ParticleManager* pool : {_sharkParticle1.get(), _sharkParticle2.get()})
    if (engine::GameObject* fx = pool ? pool->Get() : nullptr) fx->transform()->set_position({target.x, target.y + 0.3f, target.z});
  data.game.level.sharkEating = false;
}

void LevelManager::OnStartLevel() {
  // Gathered first: a listener may change the tree it is called from.
  std::vector<engine::Component*>& all = _startLevelScratch.value;
  all.clear();
  gameObject()->GetComponentsInChildren<engine::Component>(all);
  // State is tested right before each call rather than while gathering, so a component that an
  // earlier listener switched off or marked for destruction is not called.
  for (engine::Component* c : all)
    if (auto* listener = engine::ComponentCast<IStartLevel>(c);
        listener && c->isActiveAndEnabled() && !c->gameObject()->destroying())
      listener->StartLevel();
  // Drops the pointers, which may not outlive the frame, but keeps the storage for the next start.
  all.clear();
}
