#include "game/level/level_manager.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"
#include "game/combat/block_base.h"
#include "game/combat/blocks.h"
#include "game/data/data.h"
#include "game/flow/manual_coroutine.h"
#include "game/level/i_start_level.h"
#include "game/level/level.h"
#include "game/level/level_asset_manager.h"
#include "game/level/level_player.h"
#include "game/level/level_root.h"

LevelManager::LevelManager() = default;
LevelManager::LevelManager(const LevelManager& o)
    : ComponentBase(o), root(o.root), bgRoot(o.bgRoot), _bevelMesh(o._bevelMesh) {}
LevelManager::~LevelManager() = default;

void LevelManager::Initialize() {
  if (!root) return;
  for (engine::Transform* child : root->transform()->children()) engine().scene().Destroy(child->gameObject());
}

std::string LevelManager::BackgroundName(const Data& data) {
  return data.user.testBgFog && data.user.level <= 9 ? "Fog" : "SeaShark";
}

engine::Vector3 LevelManager::LayoutPosition(const Data& data, int i) {
  const UserData& u = data.user;
  bool drone = u.testDrone0 || u.testDrone1;
  float x = drone ? 40.0f : 0.0f;
  float z = u.testDrone0 && !u.testDrone1 ? 30.0f : 0.0f;
  return {x * static_cast<float>(i), 0, z * static_cast<float>(i)};
}

LevelData LevelManager::StartLevel(Data& data, LevelAssetManager& asset) {
  Initialize();
  LevelData level;
  const UserData& u = data.user;
  const int count = u.testDrone0 || u.testDrone1 ? 5 : 1;
  const int first = (u.level / count) * count;
  engine::Scene& scene = engine().scene();

  for (int i = 0; i < count; ++i) {
    engine::GameObject* prefab = asset.GetLevelPrefab(first + i);
    if (!prefab) continue;
    engine::GameObject* copy = scene.Instantiate(*prefab, root ? root->transform() : nullptr);
    copy->transform()->SetPositionAndRotation(LayoutPosition(data, i), engine::Quaternion::identity());
    copy->SetActive(true);
    Level* lv = copy->GetComponent<Level>();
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
    for (LevelPlayer* p : current->levelPlayers())
      if (p->user) start = p->transform()->position();
    for (BlockBase* block : current->gameObject()->GetComponentsInChildren<BlockBase>())
      if (engine::Vector3::Distance(block->transform()->position(), start) < 1.5f)
        block->gameObject()->set_layer(data.constant.playerBlockLayer);
    // Plain cubes take the bevelled mesh; a TNT crate keeps its cube.
    if (u.testBevel)
      LevelRoot::ReplaceCubeMeshes(*current->gameObject(), _bevelMesh,
                                   [](const engine::GameObject& o) { return o.GetComponent<Tnt>() != nullptr; });
  }

  if (bgRoot) {
    const std::string bg = BackgroundName(data);
    for (engine::Transform* child : bgRoot->transform()->children())
      child->gameObject()->SetActive(child->gameObject()->name() == bg);
  }
  return level;
}

void LevelManager::OnStartLevel() {
  std::vector<engine::Component*> all;
  gameObject()->GetComponentsInChildren<engine::Component>(all);
  for (engine::Component* c : all)
    if (auto* listener = dynamic_cast<IStartLevel*>(c); listener && c->isActiveAndEnabled()) listener->StartLevel();
}
