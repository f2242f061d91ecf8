#include "game/combat/block_behaviour.h"
#include "game/effects/burst.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "game/combat/blocks.h"
#include "game/combat/crack_textures.h"
#include "game/combat/mesh_breaker.h"

namespace BlockBehaviour {
namespace {

// The explosion's bursts: they drift with drag, start small and grow as they fade.
engine::ParticleSystem* Burst(engine::GameObject& go, engine::Color a, engine::Color b, int count, float speed,
                              float size, float life, bool additive) {
  BurstSpec spec{a, b, count, speed, size, life, 0.6f, 0.4f, 0.5f, 0, 2.5f, additive};
  engine::ParticleSystem* ps = AddBurst(go, spec);
  ps->shapeRadius = 0.3f;
  ps->sizeOverLifetimeStart = 0.6f;
  ps->sizeOverLifetimeEnd = 1.6f;
  if (!additive) ps->sharedMaterial()->set_renderMode(engine::RenderMode::Transparent);
  return ps;
}

// A fireball (bright, additive), a ring of sparks and a slower cloud of smoke rising after it.
engine::GameObject* ExplosionTemplate(engine::Scene& scene) {
  engine::GameObject* root = scene.CreateGameObject("Explosion");
  root->SetActive(false);
  engine::GameObject* smoke = scene.CreateGameObject("Smoke", root->transform());
  auto* s = Burst(*smoke, {0.35f, 0.33f, 0.32f, 0.85f}, {0.6f, 0.58f, 0.55f, 0.7f}, 18, 4, 2.2f, 1.4f, false);
  s->gravityModifier = -0.12f;
  engine::GameObject* fire = scene.CreateGameObject("Fire", root->transform());
  Burst(*fire, {1, 0.95f, 0.55f}, {1, 0.45f, 0.1f}, 28, 9, 1.8f, 0.5f, true);
  engine::GameObject* sparks = scene.CreateGameObject("Sparks", root->transform());
  auto* k = Burst(*sparks, {1, 0.85f, 0.3f}, {1, 0.6f, 0.2f}, 24, 16, 0.35f, 0.7f, true);
  k->gravityModifier = 1;
  k->drag = 0.5f;
  k->sizeOverLifetimeEnd = 0.4f;
  return root;
}

}  // namespace

void InstallBlockContent(engine::Engine& engine) {
  engine::Resources& res = engine.resources();
  CrackTextures::Register(res);
  res.RegisterTemplate(std::string(kExplosionPath), ExplosionTemplate(engine.scene()));
}

void SetUpBlockBehaviour(engine::GameObject& block) {
  auto* destructible = block.GetComponent<DestructibleBlock>();
  auto* tnt = block.GetComponent<Tnt>();
  if (!destructible && !tnt) return;
  auto* breaker = block.GetComponent<MeshBreaker>();
  if (!breaker) breaker = block.AddComponent<MeshBreaker>();
  breaker->set_target(block.GetComponent<engine::MeshRenderer>());
  if (destructible) destructible->set_meshBreaker(breaker);
  if (tnt) tnt->set_meshBreaker(breaker);
}

}  // namespace BlockBehaviour
