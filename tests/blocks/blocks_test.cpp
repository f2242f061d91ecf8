// Blocks in play, with real bullets and real physics: crack stages, the destructible block's two
// hits, TNT crates with their delay, chain reactions and the enemy throw, and the breaker's pieces.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_stepper.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "game/combat/block_behaviour.h"
#include "game/combat/blocks.h"
#include "game/combat/bullet.h"
#include "game/combat/crack_textures.h"
#include "game/combat/debris.h"
#include "game/combat/mesh_breaker.h"
#include "game/combat/player.h"
#include "game/data/data.h"

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr float kFrame = 1.0f / 60;

class BlockWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::EngineOptions o;
    o.seeded = true;
    o.seed = 5;
    eng = std::make_unique<engine::Engine>(o);
    physics = std::make_shared<engine::PhysicsWorld>();
    eng->Provide(physics);
    engine::AddPhysicsStepper(eng->scene());  // first in update order, as in the game
    BlockBehaviour::InstallBlockContent(*eng);
    level = eng->scene().CreateGameObject("Level");
  }

  // A 1 m block held in place (kinematic), with its kind's component and behaviour.
  template <class Kind>
  Kind* MakeBlock(Vector3 position, const char* name = "Block") {
    GameObject* go = engine::CreatePrimitive(eng->scene(), engine::PrimitiveType::Cube, name);
    go->transform()->SetParent(level->transform(), false);
    go->transform()->set_localPosition(position);
    go->GetComponent<engine::MeshRenderer>()->set_sharedMaterial(authored);
    go->AddComponent<engine::BoxCollider>();
    go->AddComponent<engine::Rigidbody>()->set_isKinematic(true);
    Kind* kind = go->AddComponent<Kind>();
    BlockBehaviour::SetUpBlockBehaviour(*go);
    return kind;
  }

  // A small fast body flying at `target` along +z from 1.5 m in front of it.
  GameObject* Launch(Vector3 target, bool bullet = true) {
    GameObject* go = eng->scene().CreateGameObject(bullet ? "Bullet" : "Pebble");
    go->transform()->set_position(target - Vector3{0, 0, 1.5f});
    go->AddComponent<engine::SphereCollider>()->set_radius(0.05f);
    auto* body = go->AddComponent<engine::Rigidbody>();
    body->set_mass(0.05f);
    body->set_useGravity(false);
    body->set_collisionDetectionMode(engine::CollisionDetectionMode::Continuous);
    if (bullet) go->AddComponent<Bullet>();
    body->set_velocity({0, 0, 20});
    return go;
  }

  // Fires one bullet at `target` and lets it arrive.
  void Hit(Vector3 target) {
    engine::Ref<GameObject> b(Launch(target));
    for (int i = 0; i < 30 && b; ++i) Frames(1);
    ASSERT_FALSE(b) << "the bullet never touched anything";
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng->Frame(kFrame);
  }

  std::shared_ptr<engine::Texture2D> Texture(std::string_view path) {
    return eng->resources().Load<engine::Texture2D>(std::string(path));
  }
  static std::shared_ptr<engine::Texture> Shown(const engine::Component& block) {
    return block.GetComponent<engine::Renderer>()->sharedMaterial()->mainTexture();
  }

  int Count(const std::string& name) const {
    int n = 0;
    for (engine::Transform* c : level->transform()->children())
      if (c->gameObject()->name() == name && !c->gameObject()->destroying()) ++n;
    return n;
  }
  int DebrisCount() const {
    int n = 0;
    for (engine::Transform* c : level->transform()->children())
      if (c->gameObject()->GetComponent<Debris>() && !c->gameObject()->destroying()) ++n;
    return n;
  }

  std::unique_ptr<engine::Engine> eng;
  std::shared_ptr<engine::PhysicsWorld> physics;
  GameObject* level = nullptr;
  std::shared_ptr<engine::Material> authored = engine::Material::Create(engine::Color(0.9f, 0.6f, 0.3f));
};

TEST_F(BlockWorld, CrackStagesFollowTheBulletHits) {
  // 破壊被弾数 3, authored at stage 1: it starts with 3 hits and the authored look.
  Block* block = MakeBlock<Block>({0, 1, 0});
  block->破壊度 = 1;
  block->破壊被弾数 = 3;
  block->StartLevel();
  EXPECT_EQ(block->被弾数, 3);
  EXPECT_EQ(block->GetComponent<engine::Renderer>()->sharedMaterial(), authored);

  struct Step {
    int hits, stage;
    std::string_view texture;
  };
  const Step steps[] = {
      {4, 1, CrackTextures::kCrack1}, {5, 1, CrackTextures::kCrack1}, {6, 2, CrackTextures::kCrack2},
      {8, 2, CrackTextures::kCrack2}, {9, 3, CrackTextures::kCrack2}, {12, 4, CrackTextures::kCrack2},
      {15, 5, CrackTextures::kCrack2},
  };
  for (const Step& s : steps) {
    while (block->被弾数 < s.hits) {
      const auto before = block->GetComponent<engine::Renderer>()->sharedMaterial();
      Hit({0, 1, 0});
      const auto after = block->GetComponent<engine::Renderer>()->sharedMaterial();
      if (block->破壊度 >= 4) {
        EXPECT_EQ(after, before) << "stage 4 and on leave the look alone";
      }
    }
    EXPECT_EQ(block->被弾数, s.hits);
    EXPECT_EQ(block->破壊度, s.stage) << "after " << s.hits << " hits";
    EXPECT_EQ(Shown(*block), Texture(s.texture)) << "after " << s.hits << " hits";
  }
  // Each look is a copy of the material: the shared authored one is untouched.
  EXPECT_EQ(authored->mainTexture(), nullptr);
  EXPECT_EQ(block->GetComponent<engine::Renderer>()->sharedMaterial()->color().r, authored->color().r);
}

TEST_F(BlockWorld, BlocksSharingAMaterialCrackApartAndAGoneBlocksCopyServesTheNext) {
  Block* a = MakeBlock<Block>({0, 1, 0});
  Block* b = MakeBlock<Block>({3, 1, 0});
  for (Block* block : {a, b}) {
    block->破壊被弾数 = 1;
    block->StartLevel();
  }
  // Raw pointers: a reference held here would make the copy look shared.
  auto material = [](const Block* block) { return block->GetComponent<engine::Renderer>()->sharedMaterial().get(); };
  Hit({0, 1, 0});
  const engine::Material* ofA = material(a);
  EXPECT_NE(ofA, authored.get());
  EXPECT_EQ(material(b), authored.get());
  Hit({3, 1, 0});
  EXPECT_NE(material(b), authored.get());
  EXPECT_NE(material(b), ofA);
  Hit({0, 1, 0});  // the next stage is worn by the same copy, and by block a alone
  EXPECT_EQ(material(a), ofA);
  EXPECT_EQ(Shown(*a), Texture(CrackTextures::kCrack2));
  EXPECT_EQ(Shown(*b), Texture(CrackTextures::kCrack1));

  eng->scene().Destroy(a->gameObject());
  Frames(1);
  Block* c = MakeBlock<Block>({0, 1, 0});
  c->破壊被弾数 = 1;
  c->StartLevel();
  Hit({0, 1, 0});
  EXPECT_EQ(material(c), ofA) << "the copy of a block that is gone is worn again";
  EXPECT_EQ(Shown(*c), Texture(CrackTextures::kCrack1));
  EXPECT_EQ(material(c)->color().r, authored->color().r);
  EXPECT_EQ(Shown(*b), Texture(CrackTextures::kCrack1));
  EXPECT_EQ(authored->mainTexture(), nullptr);
}

TEST_F(BlockWorld, OnlyBulletsCountAndZeroHitsPerStageKeepsTheStage) {
  Block* block = MakeBlock<Block>({0, 1, 0});
  block->破壊度 = 2;
  block->破壊被弾数 = 0;
  block->StartLevel();
  Block* fresh = MakeBlock<Block>({3, 1, 0});
  fresh->破壊被弾数 = 5;
  fresh->StartLevel();
  engine::Ref<GameObject> pebble(Launch({0, 1, 0}, false));
  Frames(20);
  EXPECT_EQ(block->被弾数, 0) << "a body without a Bullet is not a hit";
  EXPECT_EQ(block->GetComponent<engine::Renderer>()->sharedMaterial(), authored);
  ASSERT_TRUE(pebble);
  pebble->GetComponent<engine::Rigidbody>()->set_isKinematic(true);  // out of the bullets' way
  pebble->transform()->set_position({0, -50, 0});
  Frames(1);
  Hit({0, 1, 0});
  Hit({0, 1, 0});
  EXPECT_EQ(block->被弾数, 2);
  EXPECT_EQ(block->破壊度, 2);
  EXPECT_EQ(Shown(*block), Texture(CrackTextures::kCrack2));

  // Back at stage 0 the block shows a plain white texture.
  Hit({3, 1, 0});
  EXPECT_EQ(fresh->破壊度, 0);
  EXPECT_EQ(Shown(*fresh), engine::Texture2D::whiteTexture());
}

TEST_F(BlockWorld, DestructibleBlockCracksOnceThenShatters) {
  DestructibleBlock* block = MakeBlock<DestructibleBlock>({0, 1, 0}, "DestructibleBlock");
  block->gameObject()->set_layer(7);
  engine::Ref<GameObject> object(block->gameObject());
  Hit({0, 1, 0});
  EXPECT_EQ(block->破壊度, 1);
  EXPECT_EQ(Shown(*block), Texture(CrackTextures::kCrackB2)) << "the first hit goes straight to B2, never B1";
  EXPECT_EQ(DebrisCount(), 0);

  Hit({0, 1, 0});
  Frames(1);
  EXPECT_FALSE(object) << "the block is replaced by its pieces";
  std::vector<Debris*> pieces = level->GetComponentsInChildren<Debris>();
  ASSERT_EQ(pieces.size(), 8u);
  for (Debris* piece : pieces) {
    EXPECT_EQ(piece->transform()->parent(), level->transform());
    EXPECT_EQ(piece->gameObject()->layer(), 7);
    EXPECT_NE(piece->GetComponent<engine::MeshCollider>(), nullptr);
    auto* body = piece->GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    // Pushed away from the block's centre.
    EXPECT_GT(Vector3::Dot(body->velocity(), piece->transform()->position() - Vector3{0, 1, 0}), 0);
  }
}

TEST_F(BlockWorld, UsedDestructibleBlockIgnoresBullets) {
  DestructibleBlock* block = MakeBlock<DestructibleBlock>({0, 1, 0}, "DestructibleBlock");
  block->_used = true;
  Hit({0, 1, 0});
  Hit({0, 1, 0});
  Frames(1);
  EXPECT_EQ(block->破壊度, 0);
  EXPECT_EQ(block->GetComponent<engine::Renderer>()->sharedMaterial(), authored);
  EXPECT_EQ(DebrisCount(), 0);
}

TEST_F(BlockWorld, CrateExplodesAfterItsDelayAndSetsOffTheNextOne) {
  Tnt* first = MakeBlock<Tnt>({0, 1, 0}, "Tnt");
  Tnt* second = MakeBlock<Tnt>({1.6f, 1, 0}, "Tnt");
  engine::Ref<GameObject> secondObject(second->gameObject());
  Launch({0, 1, 0});
  int frame = 0, firstTouch = -1, firstBlast = -1, secondTouch = -1, secondBlast = -1;
  bool touchedTwice = false;
  for (; frame < 120 && secondBlast < 0; ++frame) {
    Frames(1);
    if (firstTouch < 0 && first->_used) {
      firstTouch = frame;
      // A second touch while the first crate waits: a piece of something else flies into it.
      GameObject* late = Launch({0, 1, 0}, false);
      late->AddComponent<Debris>();
      touchedTwice = true;
    }
    if (firstBlast < 0 && Count("Explosion(Clone)") == 1) firstBlast = frame;
    if (secondBlast < 0 && secondTouch < 0 && secondObject && second->_used) secondTouch = frame;
    if (Count("Explosion(Clone)") == 2) secondBlast = frame;
  }
  ASSERT_GE(firstTouch, 0);
  ASSERT_TRUE(touchedTwice);
  ASSERT_GE(firstBlast, 0) << "the first crate never exploded";
  ASSERT_GE(secondTouch, 0) << "no piece of the first crate reached the second";
  ASSERT_GE(secondBlast, 0) << "the chain reaction did not happen";
  // Both explode once 0.08 s of game time have passed since their touch, not before, and the
  // second touch of the first crate neither restarted nor repeated its explosion.
  for (auto [touch, blast] : {std::pair{firstTouch, firstBlast}, std::pair{secondTouch, secondBlast}}) {
    const float waited = static_cast<float>(blast - touch) * kFrame;
    EXPECT_GT(waited, 0.08f - kFrame);
    EXPECT_LE(waited, 0.08f + kFrame);
  }
  Frames(30);
  EXPECT_EQ(Count("Explosion(Clone)"), 2);
  EXPECT_EQ(DebrisCount(), 16);  // two crates of 8 pieces each
  EXPECT_FALSE(secondObject);
}

TEST_F(BlockWorld, CrateThrowsEnemiesStrictlyInsideItsRadiusAndNeverTheUser) {
  Tnt* crate = MakeBlock<Tnt>({0, 1, 0}, "Tnt");
  crate->爆発半径 = 4;
  crate->敵吹飛力 = {0, 100, 10};
  // Characters reduced to their hips: free bodies at known distances from the crate.
  auto character = [&](Vector3 at, bool enemy) {
    GameObject* go = eng->scene().CreateGameObject(enemy ? "Enemy" : "User", level->transform());
    go->transform()->set_position(at);
    go->AddComponent<engine::SphereCollider>()->set_radius(0.2f);
    auto* hips = go->AddComponent<engine::Rigidbody>();
    hips->set_mass(10);
    hips->set_useGravity(false);
    auto* p = go->AddComponent<Player>();
    p->Setup({.isEnemy = enemy});  // without a body its rigidbody is the one on its object
    p->set_enabled(false);  // no frame logic: only the hips matter here
    return p;
  };
  Player* inside = character({0, 1, 3.99f}, true);
  Player* edge = character({0, 1, 4}, true);  // exactly at the radius
  Player* far = character({0, 5.5f, 0}, true);
  Player* user = character({0, 1, 1}, false);
  LevelData played;
  played.player = user;
  played.enemies = {inside, edge, far, user};  // even listed as an enemy, the user stays put
  crate->ThrowEnemies(played, {0, 1, 0});
  EXPECT_NEAR(inside->rigidbody()->velocity().y, 10, 1e-4f);
  EXPECT_NEAR(inside->rigidbody()->velocity().z, 1, 1e-4f);
  EXPECT_EQ(edge->rigidbody()->velocity(), Vector3::zero());
  EXPECT_EQ(far->rigidbody()->velocity(), Vector3::zero());
  EXPECT_EQ(user->rigidbody()->velocity(), Vector3::zero());
}

TEST_F(BlockWorld, PreBrokenBreakerKeepsTheTargetWholeUntilItExplodes) {
  GameObject* go = engine::CreatePrimitive(eng->scene(), engine::PrimitiveType::BevelledCube, "Crate");
  go->transform()->SetParent(level->transform(), false);
  go->transform()->set_localPosition({0, 1, 0});
  go->SetActive(false);
  auto* breaker = go->AddComponent<MeshBreaker>();
  MeshBreaker::Settings settings;
  settings.target = go->GetComponent<engine::MeshRenderer>();
  settings.preBreakOnAwake = true;
  settings.breakLevel = 2;
  breaker->Setup(settings);
  go->SetActive(true);  // Awake: cut ahead of time
  ASSERT_TRUE(breaker->IsBroken());
  Frames(1);
  engine::Ref<GameObject> crate(go);
  ASSERT_TRUE(crate) << "the target stays in play";
  std::vector<engine::Renderer*> pieces = breaker->Break();
  ASSERT_EQ(pieces.size(), 4u);
  for (engine::Renderer* p : pieces) EXPECT_FALSE(p->gameObject()->activeInHierarchy());
  // The crate is moved before it explodes: the pieces go with it.
  go->transform()->set_position({2, 1, 0});
  breaker->BreakAndExplode({2, 1, 0}, 100, 5);
  std::vector<engine::Ref<engine::Renderer>> loose(pieces.begin(), pieces.end());
  Frames(1);
  EXPECT_FALSE(crate);  // and the breaker on it with it
  for (const auto& ref : loose) {
    engine::Renderer* p = ref.get();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->gameObject()->activeInHierarchy());
    EXPECT_EQ(p->transform()->parent(), level->transform());
    EXPECT_LT(Vector3::Distance(p->transform()->position(), {2, 1, 0}), 0.8f);
    EXPECT_NE(p->GetComponent<Debris>(), nullptr);
  }
  // A breaker with no generations yields nothing and sets nothing loose.
  GameObject* other = engine::CreatePrimitive(eng->scene(), engine::PrimitiveType::Cube, "Other");
  auto* none = other->AddComponent<MeshBreaker>();
  MeshBreaker::Settings noGenerations;
  noGenerations.target = other->GetComponent<engine::MeshRenderer>();
  noGenerations.breakLevel = 0;
  none->Setup(noGenerations);
  none->BreakAndExplode({0, 0, 0}, 100, 5);
  EXPECT_FALSE(none->IsBroken());
  EXPECT_EQ(other->GetComponent<engine::Rigidbody>(), nullptr);
}

}  // namespace
