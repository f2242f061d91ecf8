#include "game/combat/player_manager.h"

#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "game/combat/player.h"
#include "game/data/data.h"
#include "game/level/level.h"
#include "game/level/level_player.h"

void PlayerManager::DestroyChildren(engine::GameObject* root) {
  if (!root) return;
  for (engine::Transform* c : root->transform()->children()) engine().scene().Destroy(c->gameObject());
}

void PlayerManager::StartGame() {
  DestroyChildren(playerRoot.get());
  DestroyChildren(bulletRoot.get());
}

void PlayerManager::StartLevel(Data& data) {
  DestroyChildren(playerRoot.get());
  DestroyChildren(bulletRoot.get());
  LevelData& level = data.game.level;
  Level* current = level.currentLevel.get();
  if (!current) return;
  engine::Scene& scene = engine().scene();
  for (LevelPlayer* stand : current->levelPlayers()) {
    engine::GameObject* go =
        engine::CreatePrimitive(scene, engine::PrimitiveType::Capsule, stand->user ? "Player" : "Enemy");
    go->transform()->SetParent(playerRoot ? playerRoot->transform() : nullptr, false);
    go->transform()->SetPositionAndRotation(stand->transform()->position() + engine::Vector3{0, 1, 0},
                                            stand->transform()->rotation());
    go->set_layer(data.constant.characterLayer);
    go->AddComponent<engine::CapsuleCollider>();
    go->AddComponent<engine::Rigidbody>()->set_mass(stand->modelType == ModelType::Boss ? 2.0f : 1.0f);
    go->GetComponent<engine::MeshRenderer>()->set_sharedMaterial(
        engine::Material::Create(stand->user ? engine::Color(0.2f, 0.5f, 1.0f) : engine::Color(1.0f, 0.3f, 0.25f)));
    auto* player = go->AddComponent<Player>();
    player->_isEnemy = !stand->user;
    player->_levelPlayer = stand;
    if (stand->user)
      level.player = player;
    else
      level.enemies.emplace_back(player);
  }
}

void PlayerManager::UpdateEvent(Data&, CameraManager&, InputManager&, VibrationManager&) {}

engine::Routine PlayerManager::CoNextLevel(Data&) { co_return; }
