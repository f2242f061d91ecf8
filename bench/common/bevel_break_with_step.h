#pragma once
// A destructible block breaking in play: a bevelled block (the level's block size and mass) resting
// on a platform among a heavy level's resting towers, in a physics world with the game's solver
// settings, broken by its MeshBreaker into eight pieces that fly off as convex bodies, followed by
// the physics step that builds and moves those bodies. Returns the median of the break plus that
// step, in milliseconds.
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "bench/common/bevel_break.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_stepper.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "game/combat/mesh_breaker.h"

namespace bench {

struct BevelBreakWithStep {
  double medianMs = 0;
  size_t pieces = 0;        // bodies set loose by the last break
  size_t bodiesBuilt = 0;   // of those, bodies whose collider was built by the step
};

inline BevelBreakWithStep MedianBevelBreakWithStepMs(int rounds) {
  engine::EngineOptions options;
  options.seeded = true;
  options.seed = 7;
  engine::Engine eng(options);
  auto world = std::make_shared<engine::PhysicsWorld>();
  world->set_solverIterations(30);  // the fighting content's settings
  world->set_frictionAnchors(true);
  eng.Provide(world);
  engine::Scene& scene = eng.scene();
  engine::GameObject* level = scene.CreateGameObject("Level");
  auto staticBox = [&](engine::Vector3 at, engine::Vector3 size) {
    engine::GameObject* go = scene.CreateGameObject("Platform", level->transform());
    go->transform()->set_position(at);
    go->AddComponent<engine::BoxCollider>()->set_size(size);
  };
  staticBox({0, -0.5f, 0}, {40, 1, 30});  // the ground
  staticBox({0, 0.5f, 0}, {2.4f, 1, 2.4f});  // the block's platform
  // The rest of a heavy level: towers of blocks resting about it (four beside it, sixty more
  // further off), so that whatever the break costs per body in the world is paid as in play.
  for (int k = 0; k < 64; ++k) {
    const int tower = k / 4;
    engine::GameObject* go = scene.CreateGameObject("Block", level->transform());
    go->transform()->set_position({3.0f + 1.3f * static_cast<float>(k % 2) + 4.0f * static_cast<float>(tower % 4),
                                   0.4f + 0.8f * static_cast<float>((k / 2) % 2), 4.0f * static_cast<float>(tower / 4)});
    go->transform()->set_localScale({1.2f, 0.8f, 1.2f});
    go->AddComponent<engine::BoxCollider>();
    go->AddComponent<engine::Rigidbody>()->set_mass(2);
  }
  for (int s = 0; s < 150; ++s) engine::StepPhysics(eng);  // settled and asleep, as a level's towers are
  BevelBreakWithStep out;
  std::vector<double> ms;
  for (int i = 0; i < rounds; ++i) {
    engine::GameObject* block = engine::CreatePrimitive(scene, engine::PrimitiveType::BevelledCube, "Block");
    block->transform()->SetParent(level->transform(), false);
    block->transform()->set_localPosition({0, 1.4f, 0});
    block->transform()->set_localEulerAngles({0, 15, 0});
    block->transform()->set_localScale({1.2f, 0.8f, 1.2f});
    block->AddComponent<engine::BoxCollider>();
    block->AddComponent<engine::Rigidbody>()->set_mass(2);
    auto* breaker = block->AddComponent<MeshBreaker>();
    MeshBreaker::Settings settings;
    settings.target = block->GetComponent<engine::MeshRenderer>();
    settings.pieceRoot = level->transform();
    breaker->Setup(std::move(settings));
    engine::StepPhysics(eng);  // the block is in the world and at rest before it breaks
    const auto t0 = std::chrono::steady_clock::now();
    breaker->BreakAndExplode(block->transform()->position(), 2500, 4);
    engine::StepPhysics(eng);
    const auto t1 = std::chrono::steady_clock::now();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    std::vector<engine::Renderer*> pieces = breaker->Break();
    out.pieces = pieces.size();
    out.bodiesBuilt = 0;
    for (engine::Renderer* r : pieces) {
      auto* body = r->GetComponent<engine::Rigidbody>();
      if (body && body->velocity().sqrMagnitude() > 0) ++out.bodiesBuilt;
      scene.Destroy(r->gameObject());
    }
    if (!block->destroying()) scene.Destroy(block);
    eng.Frame(1.0f / 60);  // the pieces and the sliced block go at the end of the frame
  }
  out.medianMs = Median(ms);
  return out;
}

}  // namespace bench
