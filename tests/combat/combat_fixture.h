#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>
// A small combat scene without the game root: an engine with physics stepped first in every fixed step,
// input, the combat content installed on a character manager, and helpers to spawn fighters on a
// floor.
#include <gtest/gtest.h>

#include <memory>

#include "engine/animation/animation_clip.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_stepper.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input_state.h"
#include "game/combat/combat_content.h"
#include "game/combat/player.h"
#include "game/combat/player_manager.h"
#include "game/data/data.h"
#include "game/level/level_player.h"

namespace combat_test {

// A data folder of this process and test alone: ctest runs tests side by side in separate
// processes, and a shared save file would let one test read another's record.
inline std::string PrivateDataDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("tidefire-combat-") + std::to_string(::getpid()) + "-" +
                     (info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("none"));
  return (std::filesystem::temp_directory_path() / name).string();
}

inline engine::EngineOptions Seeded() {
  engine::EngineOptions o;
  o.seeded = true;
  o.seed = 7;
  o.dataPath = PrivateDataDir();
  return o;
}

class CombatScene : public ::testing::Test {
 protected:
  ~CombatScene() override {
    std::error_code ec;
    std::filesystem::remove_all(eng.storage().dataPath(), ec);
  }
  CombatScene() : eng(Seeded()), world(std::make_shared<engine::PhysicsWorld>()) {
    eng.Provide(world);
    input = &engine::InputState::Install(eng);
    engine::AddPhysicsStepper(scene());  // first in update order, where the game's root steps physics
    engine::GameObject* pm = scene().CreateGameObject("PlayerManager");
    manager = pm->AddComponent<PlayerManager>();
    engine::GameObject* playerRoot = scene().CreateGameObject("PlayerRoot", pm->transform());
    manager->Setup({.playerRoot = playerRoot,
                    .bulletRoot = scene().CreateGameObject("BulletRoot", pm->transform()),
                    .drone = nullptr});
    // The animation controller is read from the assets folder, as the game's loader does.
    eng.resources().SetLoader<engine::AnimatorController>([](const std::string& path) {
      return engine::LoadAnimatorController(std::string(TIDEFIRE_TEST_ASSETS) + "/" + path + ".json");
    });
    InstallCombatContent(eng, *manager, std::string(TIDEFIRE_TEST_ASSETS) + "/characters.json");
  }

  engine::Scene& scene() { return eng.scene(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng.Frame(1.0f / 60);
  }
  engine::GameObject* StaticBox(engine::Vector3 position, engine::Vector3 size) {
    engine::GameObject* go = scene().CreateGameObject("Box");
    go->transform()->set_position(position);
    go->AddComponent<engine::BoxCollider>()->set_size(size);
    return go;
  }
  engine::GameObject* Floor() { return StaticBox({0, -0.5f, 0}, {40, 1, 40}); }
  // A stand point and a fighter spawned on it from the active constant, set up with `data`.
  Player* Spawn(bool user, engine::Vector3 at, float yaw = 0) {
    engine::GameObject* standObj = scene().CreateGameObject(user ? "UserStand" : "EnemyStand");
    standObj->transform()->SetPositionAndRotation(at, engine::Quaternion::Euler(0, yaw, 0));
    auto* stand = standObj->AddComponent<LevelPlayer>();
    stand->user = user;
    const PlayerManager::Constant* c = manager->GetConstant();
    engine::GameObject* prefab = user ? c->playerPrefab.get() : c->enemyPrefab.get();
    engine::GameObject* go = scene().Instantiate(*prefab, at, standObj->transform()->rotation(),
                                                 manager->playerParent()->transform());
    auto* p = go->GetComponent<Player>();
    p->set_manager(manager);
    go->SetActive(true);
    p->Set(data, *stand);
    if (user)
      data.game.level.player = p;
    else
      data.game.level.enemies.emplace_back(p);
    return p;
  }

  engine::Engine eng;
  std::shared_ptr<engine::PhysicsWorld> world;
  engine::InputState* input = nullptr;
  PlayerManager* manager = nullptr;
  Data data;
};

}  // namespace combat_test
