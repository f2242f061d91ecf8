/*
 * Registers the shared block content and wires breakers to the blocks that can shatter.
 * InstallBlockContent builds the explosion once as a hidden template, while SetUpBlockBehaviour
 * works on one block at a time and picks its work by the components it finds.
 */
#include "game/combat/block_behaviour.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/combat/blocks.h"
#include "game/combat/crack_textures.h"
#include "game/combat/mesh_breaker.h"
#include "game/effects/effect_cue.h"
#include "game/effects/effect_recipes.h"
#include "game/effects/shake_requests.h"

namespace BlockBehaviour {
namespace {

// The crate's explosion: its look, and a hard shake of the view when it goes off.
engine::GameObject* ExplosionTemplate(engine::Scene& scene) {
  engine::GameObject* root = scene.CreateGameObject("Explosion");
  // Hidden before the effect parts are added, so that the template itself does not play while it
  // is put together.
  root->SetActive(false);
  EffectRecipes::AddExplosion(scene, *root);
  root->AddComponent<EffectCue>()->shake = ShakeRequests::kExplosion;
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
  // Plain blocks leave here, before a breaker would be added.
  if (!destructible && !tnt) return;
  auto* breaker = block.GetComponent<MeshBreaker>();
  // A breaker already present is reused, so a repeated call does not add a second one.
  if (!breaker) breaker = block.AddComponent<MeshBreaker>();
  breaker->set_target(block.GetComponent<engine::MeshRenderer>());
  if (destructible) destructible->set_meshBreaker(breaker);
  if (tnt) tnt->set_meshBreaker(breaker);
}

}  // namespace BlockBehaviour
