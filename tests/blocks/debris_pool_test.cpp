// The debris pool: a kept piece handed out again starts as a new one, references to a returned
// piece read as absent, and breaking with kept pieces gives the very bodies, in the very order and
// with the very motion, that new pieces give.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_stepper.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "game/combat/block_behaviour.h"
#include "game/combat/debris.h"
#include "game/combat/mesh_breaker.h"

namespace {

using engine::GameObject;
using engine::Vector3;

class DebrisWorld : public ::testing::Test {
 public:
  void SetUp() override {
    engine::EngineOptions o;
    o.seeded = true;
    o.seed = 11;
    eng = std::make_unique<engine::Engine>(o);
    physics = std::make_shared<engine::PhysicsWorld>();
    eng->Provide(physics);
    engine::AddPhysicsStepper(eng->scene());
    BlockBehaviour::InstallBlockContent(*eng);
    level = eng->scene().CreateGameObject("Level");
    GameObject* floor = eng->scene().CreateGameObject("Floor", level->transform());
    floor->AddComponent<engine::BoxCollider>()->set_size({20, 1, 20});
  }

  GameObject* Crate(Vector3 at) {
    GameObject* go = engine::CreatePrimitive(eng->scene(), engine::PrimitiveType::Cube, "Crate");
    go->transform()->SetParent(level->transform(), false);
    go->transform()->set_localPosition(at);
    return go;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng->Frame(1.0f / 60);
  }

  std::unique_ptr<engine::Engine> eng;
  std::shared_ptr<engine::PhysicsWorld> physics;
  GameObject* level = nullptr;
};

TEST_F(DebrisWorld, KeptPieceComesBackAbsentToOldReferencesAndStartsFresh) {
  DebrisPool& pool = DebrisPool::Of(*eng);
  pool.Warm("Crate", 2, 64);
  pool.Warm("Crate", 1, 64);  // enough wait already
  ASSERT_EQ(pool.waiting("Crate"), 2u);
  physics->SyncPending();
  EXPECT_EQ(physics->bullet().getNumCollisionObjects(), 1) << "waiting pieces put no body in the world";

  GameObject* victim = Crate({0, 3, 0});
  GameObject* piece = pool.TakePiece(*victim);
  EXPECT_EQ(pool.waiting("Crate"), 1u);
  EXPECT_EQ(piece->transform()->parent(), level->transform());
  EXPECT_EQ(level->transform()->children().back(), piece->transform());
  EXPECT_FALSE(piece->activeSelf());
  // Used as a cut's half: a mesh and materials, shown.
  piece->GetComponent<engine::MeshFilter>()->set_mesh(std::make_shared<engine::Mesh>());
  piece->GetComponent<engine::MeshRenderer>()->AssignSharedMaterials(victim->GetComponent<engine::MeshRenderer>()->sharedMaterials());
  piece->SetActive(true);
  engine::Ref<GameObject> old(piece);
  eng->scene().Destroy(piece);
  Frames(1);
  EXPECT_FALSE(old) << "a returned piece reads as absent";
  EXPECT_EQ(pool.waiting("Crate"), 2u);
  EXPECT_NE(piece->transform()->parent(), level->transform());

  // Handed out again: the same object, holding nothing from its last use.
  GameObject* again = pool.TakePiece(*victim);
  ASSERT_EQ(again, piece);
  EXPECT_FALSE(old);
  EXPECT_EQ(again->GetComponent<engine::MeshFilter>()->sharedMesh(), nullptr);
  EXPECT_TRUE(again->GetComponent<engine::MeshRenderer>()->sharedMaterials().empty());
  EXPECT_FALSE(again->GetComponent<engine::Rigidbody>()->enabled());
  EXPECT_FALSE(again->GetComponent<engine::MeshCollider>()->enabled());
  EXPECT_FALSE(again->GetComponent<Debris>()->enabled());

  // A piece whose body came to life is destroyed for good instead of coming back.
  again->SetActive(true);
  again->GetComponent<engine::Rigidbody>()->set_enabled(true);
  const size_t kept = pool.pieces();
  engine::Ref<GameObject> loose(again);
  eng->scene().Destroy(again);
  Frames(1);
  EXPECT_FALSE(loose);
  EXPECT_EQ(pool.pieces(), kept - 1);
  EXPECT_EQ(pool.waiting("Crate"), 1u);

  // A piece of another name is made new rather than renamed.
  GameObject* other = Crate({3, 3, 0});
  other->set_name("Barrel");
  GameObject* made = pool.TakePiece(*other);
  EXPECT_EQ(made->name(), "Barrel");
  EXPECT_EQ(pool.waiting("Crate"), 1u);
}

// The poses of every Bullet object in the world's order, after two crates shattered five frames
// apart, and the next number the shared generator gives.
struct Outcome {
  std::vector<float> poses;
  float nextRandom = 0;
};

// Breaks both crates with kept pieces (the pool topped up at the level's start), or with new
// pieces set loose as a breaker did before it kept any (the reference).
Outcome Shatter(DebrisWorld& world, bool kept) {
  std::vector<GameObject*> crates{world.Crate({0, 1, 0}), world.Crate({0.4f, 2.2f, 0.3f})};
  std::vector<MeshBreaker*> breakers;
  for (GameObject* crate : crates) {
    auto* breaker = crate->AddComponent<MeshBreaker>();
    breaker->set_target(crate->GetComponent<engine::MeshRenderer>());
    if (kept) breaker->StartLevel();
    breakers.push_back(breaker);
  }
  for (size_t i = 0; i < crates.size(); ++i) {
    const Vector3 centre = crates[i]->transform()->position();
    if (kept) {
      breakers[i]->BreakAndExplode(centre, 400, 5);
    } else {
      for (engine::Renderer* piece :
           MeshBreaker::Break(*crates[i]->GetComponent<engine::MeshRenderer>(), 3, world.level->transform(), nullptr)) {
        GameObject* go = piece->gameObject();
        auto* body = go->AddComponent<engine::Rigidbody>();
        body->set_collisionDetectionMode(engine::CollisionDetectionMode::Continuous);
        go->AddComponent<engine::MeshCollider>()->set_vertices(go->GetComponent<engine::MeshFilter>()->sharedMesh()->vertices());
        go->AddComponent<Debris>();
        body->AddExplosionForce(400, centre, 5, 0, engine::ForceMode::Force);
      }
    }
    world.Frames(5);
  }
  world.Frames(40);
  Outcome out;
  btCollisionObjectArray& objects = world.physics->bullet().getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    const btTransform& t = objects[i]->getWorldTransform();
    for (int k = 0; k < 3; ++k) out.poses.push_back(static_cast<float>(t.getOrigin()[k]));
    const btQuaternion q = t.getRotation();
    for (int k = 0; k < 4; ++k) out.poses.push_back(static_cast<float>(q[k]));
  }
  out.nextRandom = world.eng->random().value();
  return out;
}

TEST_F(DebrisWorld, KeptAndNewPiecesGiveTheSameBodiesInTheSameOrderBitForBit) {
  const Outcome kept = Shatter(*this, true);
  TearDown();
  SetUp();
  const Outcome fresh = Shatter(*this, false);
  ASSERT_EQ(kept.poses.size(), fresh.poses.size());
  ASSERT_EQ(kept.poses.size(), (1u + 16u) * 7u) << "the floor and eight pieces of each crate";
  for (size_t i = 0; i < kept.poses.size(); ++i) ASSERT_EQ(kept.poses[i], fresh.poses[i]) << "value " << i;
  EXPECT_EQ(kept.nextRandom, fresh.nextRandom);
}

}  // namespace
