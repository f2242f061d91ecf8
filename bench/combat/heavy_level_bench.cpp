// A heavy level stepped headless: five fighters, sixty stacked blocks, four TNT crates and bullets
// in flight (the user fires four times a second, the enemies on their own timers). Each frame is
// the whole engine frame at 60 frames per second (logic, routines, physics); the median over the
// run is printed as "heavy_frame_median: X ms".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_stepper.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input_state.h"
#include "game/combat/blocks.h"
#include "game/combat/combat_content.h"
#include "game/combat/player.h"
#include "game/combat/player_manager.h"
#include "game/data/data.h"
#include "game/level/level_player.h"

// Further combat figures may be added by another file of this folder defining this function.
void RunCombatExtraBenches() __attribute__((weak));

namespace {

engine::GameObject* Box(engine::Scene& scene, engine::Vector3 at, engine::Vector3 size, float mass) {
  engine::GameObject* go = scene.CreateGameObject("Box");
  go->transform()->set_position(at);
  go->AddComponent<engine::BoxCollider>()->set_size(size);
  if (mass > 0) go->AddComponent<engine::Rigidbody>()->set_mass(mass);
  return go;
}

double HeavyFrameMedian() {
  engine::EngineOptions o;
  o.seeded = true;
  o.seed = 3;
  o.dataPath = "/tmp/tidefire-bench-combat";
  engine::Engine eng(o);
  auto world = std::make_shared<engine::PhysicsWorld>();
  eng.Provide(world);
  engine::InputState::Install(eng);
  eng.resources().SetLoader<engine::AnimatorController>([](const std::string& path) {
    return engine::LoadAnimatorController(std::string(TIDEFIRE_BENCH_ASSETS) + "/" + path + ".json");
  });
  engine::Scene& scene = eng.scene();
  engine::AddPhysicsStepper(scene);  // first in update order, as in the game
  engine::GameObject* pmObj = scene.CreateGameObject("PlayerManager");
  auto* manager = pmObj->AddComponent<PlayerManager>();
  engine::GameObject* playerRoot = scene.CreateGameObject("PlayerRoot", pmObj->transform());
  manager->Setup({.playerRoot = playerRoot,
                  .bulletRoot = scene.CreateGameObject("BulletRoot", pmObj->transform()),
                  .drone = nullptr});
  InstallCombatContent(eng, *manager, std::string(TIDEFIRE_BENCH_ASSETS) + "/characters.json");

  Data data;
  data.user.testHandGun = false;
  // Platforms: the user's in front, the enemies' behind, all standing 3 m over the water.
  Box(scene, {0, 1.5f, -7}, {3, 3, 3}, 0);
  Box(scene, {0, 1.5f, 8}, {14, 3, 4}, 0);
  // Six towers of ten blocks and four crates on the enemies' platform.
  for (int t = 0; t < 6; ++t)
    for (int k = 0; k < 10; ++k) {
      engine::GameObject* b = Box(scene, {-5.0f + 2.0f * static_cast<float>(t), 3.4f + 0.8f * static_cast<float>(k), 9.2f},
                                  {1.0f, 0.8f, 1.0f}, 2);
      b->AddComponent<Block>();
    }
  for (int c = 0; c < 4; ++c)
    Box(scene, {-4.5f + 3.0f * static_cast<float>(c), 3.4f, 6.8f}, {0.8f, 0.8f, 0.8f}, 1)->AddComponent<Tnt>();

  const PlayerManager::Constant* k = manager->GetConstant();
  std::vector<Player*> fighters;
  const engine::Vector3 stands[] = {{0, 3, -7}, {-4.5f, 3, 8}, {-1.5f, 3, 8}, {1.5f, 3, 8}, {4.5f, 3, 8}};
  for (int i = 0; i < 5; ++i) {
    engine::GameObject* standObj = scene.CreateGameObject("Stand");
    standObj->transform()->SetPositionAndRotation(stands[i], engine::Quaternion::Euler(0, i == 0 ? 0.0f : 180.0f, 0));
    auto* stand = standObj->AddComponent<LevelPlayer>();
    stand->user = i == 0;
    stand->gunType = i == 2 ? GunType::MachineGun : GunType::HandGun;
    engine::GameObject* prefab = i == 0 ? k->playerPrefab.get() : i == 4 ? k->enemyBossPrefab.get() : k->enemyPrefab.get();
    engine::GameObject* go = scene.Instantiate(*prefab, stands[i], standObj->transform()->rotation(),
                                               manager->playerParent()->transform());
    auto* p = go->GetComponent<Player>();
    p->set_manager(manager);
    go->SetActive(true);
    p->Set(data, *stand);
    if (i == 0)
      data.game.level.player = p;
    else
      data.game.level.enemies.emplace_back(p);
    fighters.push_back(p);
  }
  for (Player* p : fighters) p->StartLevel();

  using clock = std::chrono::steady_clock;
  std::vector<double> ms;
  const int warmup = 120, frames = 1500;
  ms.reserve(frames);
  for (int f = 0; f < warmup + frames; ++f) {
    // The user fires at the enemies in turn, four times a second.
    if (f % 15 == 0)
      if (Player* target = fighters[1 + (f / 15) % 4]; target->rigidbody() && !fighters[0]->isKilled())
        fighters[0]->Shoot(target->rigidbody()->position(), true);
    const auto t0 = clock::now();
    eng.Frame(1.0f / 60);
    const auto t1 = clock::now();
    if (f >= warmup) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
  const double median = ms[ms.size() / 2];
  std::printf("bullets in flight at the end: %zu, objects: %zu\n", manager->bulletParent()->transform()->children().size(),
              scene.objectCount());
  return median;
}

}  // namespace

int main() {
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  const double median = HeavyFrameMedian();
  if (RunCombatExtraBenches) RunCombatExtraBenches();
  std::printf("heavy_frame_median: %.3f ms\n", median);
  return 0;
}
