/*
 * Builds each level as a subtree of scene objects from its spec. LoadLevelSets reads the sets,
 * hands their settings to the manager, then runs a single LevelTemplateBuilder over the levels.
 * Build creates a root and hangs stand points, blocks, platforms and water below it, with Box
 * making the cubes and MaterialFor supplying materials. The builder refers to the scene and the
 * splash pool without owning either, so both have to outlive its use.
 */
#include "game/level/level_template_builder.h"

#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "game/combat/block_behaviour.h"
#include "game/combat/blocks.h"
#include "game/effects/water_splash_effect.h"
#include "game/level/level.h"
#include "game/level/level_asset_manager.h"
#include "game/level/level_player.h"
#include "game/level/level_root.h"

std::shared_ptr<engine::Material> LevelTemplateBuilder::MaterialFor(const Colour& c) {
  // For a new colour the lookup inserts an empty pointer, and `m` refers to that map slot, so the
  // assignment below fills the cache. Components are compared exactly: two nearly equal colours
  // get two materials.
  auto& m = materials_[std::make_tuple(c.r, c.g, c.b, c.a)];
  if (!m) {
    m = engine::Material::Create(engine::Color(c.r, c.g, c.b, c.a));
    if (c.a < 1) m->set_renderMode(engine::RenderMode::Transparent);
  }
  return m;
}

// Gives blocks and platforms their common shape. A platform stays as returned, while Build adds a
// body and a behaviour to a block. Position, rotation and size are all relative to `parent`.
engine::GameObject* LevelTemplateBuilder::Box(const char* name, engine::Transform* parent, engine::Vector3 position,
                                              engine::Vector3 size, engine::Vector3 rotation, const Colour& colour) {
  engine::GameObject* go = engine::CreatePrimitive(scene_, engine::PrimitiveType::Cube, name);
  go->transform()->SetParent(parent, false);
  go->transform()->set_localPosition(position);
  go->transform()->set_localEulerAngles(rotation);
  go->transform()->set_localScale(size);
  go->GetComponent<engine::MeshRenderer>()->set_sharedMaterial(MaterialFor(colour));
  go->AddComponent<engine::BoxCollider>();
  return go;
}

// `hitsPerStage` is a setting of the whole set and reaches plain Block components only; the other
// two kinds take their values from the spec alone.
engine::GameObject* LevelTemplateBuilder::Build(const LevelSpec& spec, int hitsPerStage, engine::Transform* parent) {
  engine::Scene& scene = scene_;
  engine::GameObject* root = scene.CreateGameObject(spec.file.stem().string(), parent);
  root->SetActive(false);  // templates are stored inactive
  auto* level = root->AddComponent<Level>();
  level->rewardType = spec.rewardType;
  level->gunType = spec.gunType;
  if (spec.levelRoot) root->AddComponent<LevelRoot>()->refresh = spec.levelRoot->refresh;

  for (const LevelPlayerSpec& p : spec.players) {
    // A stand point without a name in the spec is called after its side, so several enemies may
    // share the name "Enemy".
    engine::GameObject* go = scene.CreateGameObject(p.name.empty() ? (p.user ? "Player" : "Enemy") : p.name, root->transform());
    go->transform()->set_localPosition(p.position);
    go->transform()->set_localEulerAngles({0, p.rotationY, 0});
    auto* lp = go->AddComponent<LevelPlayer>();
    lp->user = p.user;
    lp->modelType = p.modelType;
    lp->gunType = p.gunType;
    lp->shootPower = p.shootPower;
    lp->recoilPower = p.recoilPower;
    lp->bulletPower = p.bulletPower;
    // A preview figure for designers, hidden once the level runs.
    engine::GameObject* preview = engine::CreatePrimitive(scene, engine::PrimitiveType::Capsule, "Preview");
    preview->transform()->SetParent(go->transform(), false);
    preview->transform()->set_localPosition({0, 1, 0});
    preview->GetComponent<engine::MeshRenderer>()->set_sharedMaterial(
        MaterialFor(p.user ? Colour{0.2f, 0.5f, 1.0f, 1} : Colour{1.0f, 0.3f, 0.25f, 1}));
    // LevelPlayer::Start hides the capsule through this reference; left unset, the figure would
    // stay visible in the running level.
    lp->meshRoot = preview;
  }

  for (const BlockSpec& b : spec.blocks) {
    // Picked by the numeric value of `kind`, so the order of the names has to follow the BlockKind
    // enumerators.
    static const char* const kNames[] = {"Block", "DestructibleBlock", "Tnt"};
    engine::GameObject* go = Box(kNames[static_cast<int>(b.kind)], root->transform(), b.position, b.size, b.rotation, b.colour);
    go->AddComponent<engine::Rigidbody>()->set_mass(b.mass);
    switch (b.kind) {
      case BlockKind::Block: {
        auto* block = go->AddComponent<Block>();
        block->破壊度 = b.破壊度;
        block->破壊被弾数 = hitsPerStage;
        break;
      }
      case BlockKind::DestructibleBlock: {
        auto* block = go->AddComponent<DestructibleBlock>();
        block->破壊度 = b.破壊度;
        block->爆発半径 = b.爆発半径;
        block->爆発力 = b.爆発力;
        break;
      }
      case BlockKind::Tnt: {
        auto* tnt = go->AddComponent<Tnt>();
        tnt->爆発半径 = b.爆発半径;
        tnt->爆発力 = b.爆発力;
        tnt->敵吹飛力 = b.敵吹飛力;
        break;
      }
    }
    // Runs last, when the collider, the body and the component of the block's kind are already on
    // the object with their values set.
    BlockBehaviour::SetUpBlockBehaviour(*go);
  }

  for (const PlatformSpec& p : spec.platforms)
    Box("Platform", root->transform(), p.position, p.size, p.rotation, p.colour);

  engine::GameObject* water = scene.CreateGameObject("Water", root->transform());
  water->transform()->set_localPosition(spec.water.center);
  auto* trigger = water->AddComponent<engine::BoxCollider>();
  trigger->set_size(spec.water.size);
  trigger->set_isTrigger(true);
  water->AddComponent<WaterSplashEffect>()->Setup(splashes_);
  return root;
}

void LoadLevelSets(LevelAssetManager& manager, const std::filesystem::path& levelsRoot, ParticleManager* splashes) {
  std::vector<LevelSetSpec> sets = ReadAllLevelSets(levelsRoot);  // raises before anything is built
  if (sets.empty()) throw LevelFileError(levelsRoot, "no level set found (expected <set>/set.json)");
  engine::Scene& scene = manager.engine().scene();
  std::vector<LevelAssetManager::Constant> constants;
  for (const LevelSetSpec& set : sets) constants.push_back({set.名前, set.ルート名, set.背景名, set.破壊被弾数});
  manager.SetConstants(std::move(constants));
  // One builder serves all sets, so blocks of equal colour share a material across levels, not
  // just within one.
  LevelTemplateBuilder builder(scene, splashes);
  for (const LevelSetSpec& set : sets) {
    engine::Transform* setRoot = manager.transform();
    // A set without a root name gets no object of its own; its templates go directly under the
    // manager.
    if (!set.ルート名.empty()) setRoot = scene.CreateGameObject(set.ルート名, manager.transform())->transform();
    for (const LevelSpec& level : set.levels) builder.Build(level, set.破壊被弾数, setRoot);
  }
}
