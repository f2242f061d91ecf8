// Bullets: what a first contact does to a static collider, a body and a character.
#include <gtest/gtest.h>

#include "combat_fixture.h"
#include "engine/render/render_world.h"
#include "game/combat/blocks.h"
#include "game/combat/blood_effect.h"
#include "game/combat/bullet.h"
#include "game/combat/bullet_tracer.h"
#include "game/combat/fighter_balance.h"

namespace combat_test {
namespace {

class BulletTest : public CombatScene {
 protected:
  Bullet* Fire(engine::Vector3 from, engine::Vector3 direction, bool enemy, float power) {
    engine::GameObject* tmpl = eng.resources().LoadTemplate("Bullet");
    engine::GameObject* go = scene().Instantiate(*tmpl, from, engine::Quaternion::LookRotation(direction),
                                                 manager->bulletParent()->transform());
    go->SetActive(true);
    auto* b = go->GetComponent<Bullet>();
    b->Shoot(direction, 20, enemy, power);
    bullet = b;
    return b;
  }
  size_t Children(engine::GameObject* root) const { return root->transform()->children().size(); }
  // Effects showing under `root` (played-out copies stay there hidden, for their pool).
  size_t Shown(engine::GameObject* root) const {
    size_t n = 0;
    for (engine::Transform* c : root->transform()->children()) n += c->gameObject()->activeSelf() ? 1 : 0;
    return n;
  }
  engine::Ref<Bullet> bullet;
};

TEST_F(BulletTest, StaticColliderShowsTheHitEffectAndDropsTheBullet) {
  StaticBox({0, 1, 6}, {2, 2, 0.2f});
  Fire({0, 1, 0}, {0, 0, 1}, false, 10);
  Frames(30);
  EXPECT_FALSE(bullet) << "the bullet disappears at its first contact";
  // Only the hit effect is left under the bullet container; no blood anywhere.
  ASSERT_EQ(Children(manager->bulletParent()), 1u);
  EXPECT_EQ(manager->bulletParent()->transform()->children()[0]->gameObject()->name(), "HitEffect(Clone)");
  EXPECT_EQ(Children(manager->effectParent()), 0u);
}

TEST_F(BulletTest, FastBulletDoesNotTunnelThroughAThinWall) {
  // 400 m/s against a 2 cm wall: eight metres per fixed step.
  StaticBox({0, 1, 9}, {2, 2, 0.02f});
  Fire({0, 1, 0}, {0, 0, 1}, false, 10);
  Frames(30);
  EXPECT_FALSE(bullet);
}

TEST_F(BulletTest, BodyIsPushedAwayFromTheBullet) {
  engine::GameObject* box = StaticBox({0, 1, 5}, {1, 1, 1});
  auto* rb = box->AddComponent<engine::Rigidbody>();
  rb->set_mass(1);
  rb->set_useGravity(false);
  Fire({0.3f, 1, 0}, {0, 0, 1}, false, 10);
  Frames(20);
  EXPECT_FALSE(bullet);
  EXPECT_GT(rb->velocity().z, 0.5f);
  EXPECT_LT(rb->velocity().x, 0.0f) << "pushed along the line from the bullet to the body's centre";
}

TEST_F(BulletTest, EnemyAndUserBulletsShareTheLayerAndDifferInMaterial) {
  Bullet* mine = Fire({0, 50, 0}, {0, 0, 1}, false, 10);
  Bullet* theirs = Fire({5, 50, 0}, {0, 0, 1}, true, 5);
  EXPECT_EQ(theirs->GetComponent<engine::Renderer>()->sharedMaterial(), theirs->enemyBulletMaterial());
  EXPECT_NE(mine->GetComponent<engine::Renderer>()->sharedMaterial(), mine->enemyBulletMaterial());
  EXPECT_EQ(theirs->bulletPower(), 5);
}

TEST_F(BulletTest, CharacterHitShowsBloodInItsColour) {
  Floor();
  Player* enemy = Spawn(false, {0, 0, 6}, 180);
  Fire({0, 1.3f, 0}, {0, 0, 1}, false, 10);
  Frames(30);
  EXPECT_FALSE(bullet);
  ASSERT_EQ(Children(manager->effectParent()), 1u);
  engine::GameObject* blood = manager->effectParent()->transform()->children()[0]->gameObject();
  auto* fx = blood->GetComponent<BloodEffect>();
  ASSERT_EQ(fx->effects().size(), 3u);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(fx->effects()[i]->activeSelf(), static_cast<int>(i) == static_cast<int>(enemy->bloodEffectType()));
  EXPECT_EQ(enemy->bloodEffectType(), EffectType::Red);
}

// Blood, hit effects and the ways bullets flew go back to their pools: a fighter shot sixty times,
// once every third of a second, leaves no more copies than are showing at once.
TEST_F(BulletTest, EffectsOfManyHitsReuseTheirCopies) {
  Floor();
  Player* enemy = Spawn(false, {0, 0, 6}, 180);
  enemy->StopAutoShoot();
  StaticBox({3, 1, 6}, {1, 2, 0.2f});
  engine::GameObject* tracers = nullptr;
  for (int i = 0; i < 60; ++i) {
    Fire({0, 1.3f, 0}, {0, 0, 1}, false, 0.1f);
    Fire({3, 1, 0}, {0, 0, 1}, false, 0.1f);
    Frames(20);
    if (!tracers)
      if (engine::GameObject* root = scene().Find("EffectPools")) tracers = root;
  }
  EXPECT_LE(Children(manager->effectParent()), 3u) << "blood copies";
  size_t hitCopies = 0;
  for (engine::Transform* c : manager->bulletParent()->transform()->children())
    hitCopies += c->gameObject()->name() == "HitEffect(Clone)" ? 1 : 0;
  EXPECT_LE(hitCopies, 4u) << "hit effect copies (two hits at a time)";
  ASSERT_TRUE(tracers) << "the ways the bullets flew were shown";
  EXPECT_LE(tracers->transform()->childCount(), 3) << "copies of the ways bullets flew";
}

// Shots through a gun take their bullets from the manager's pool: sixty shots at a wall, one at a
// time, leave one bullet copy; a copy handed out again starts as a new bullet (the user's look
// after an enemy's shot) and the references to its earlier flight read as absent.
TEST_F(BulletTest, ShotsReuseBulletsThatStartAsNew) {
  Floor();
  StaticBox({0, 1, 8}, {4, 4, 0.2f});
  Player* user = Spawn(true, {0, 0, 0});
  Player* enemy = Spawn(false, {2, 0, 0});
  enemy->StopAutoShoot();
  ASSERT_TRUE(user->gun() && enemy->gun());
  auto bullets = [&] {
    size_t n = 0;
    for (engine::Transform* c : manager->bulletParent()->transform()->children())
      n += c->gameObject()->name() == "Bullet(Clone)" ? 1 : 0;
    return n;
  };
  auto fire = [&](Player& shooter) {
    const engine::Vector3 from = shooter.transform()->position() + engine::Vector3{0, 3, 1};
    shooter.gun()->FireBullet(from, from + engine::Vector3{0, 0, 5}, shooter, 1);
    engine::Transform* last = manager->bulletParent()->transform()->children().back();
    return engine::Ref<Bullet>(last->gameObject()->GetComponent<Bullet>());
  };

  engine::Ref<Bullet> enemyShot = fire(*enemy);
  ASSERT_TRUE(enemyShot);
  Bullet* copy = enemyShot.get();
  EXPECT_EQ(copy->GetComponent<engine::Renderer>()->sharedMaterial(), copy->enemyBulletMaterial());
  Frames(30);
  EXPECT_FALSE(enemyShot) << "spent";

  engine::Ref<Bullet> userShot = fire(*user);
  ASSERT_EQ(userShot.get(), copy) << "the spent copy is handed out again";
  EXPECT_FALSE(enemyShot) << "the earlier flight's reference stays absent";
  EXPECT_NE(copy->GetComponent<engine::Renderer>()->sharedMaterial(), copy->enemyBulletMaterial());
  EXPECT_FALSE(copy->hit());
  EXPECT_EQ(copy->shooter(), user);
  Frames(30);
  EXPECT_FALSE(userShot);

  for (int i = 0; i < 60; ++i) {
    fire(i % 2 ? *user : *enemy);
    Frames(20);
  }
  EXPECT_EQ(bullets(), 1u) << "bullet copies";
}

// In flight a bullet draws its streak back along its motion, never longer than the way it came;
// once it hits, the way from the muzzle to the hit stays drawn for a moment and then hides.
TEST_F(BulletTest, TracerStreaksBehindTheBulletAndLeavesItsWayDrawnAfterTheHit) {
  StaticBox({0, 1, 30}, {2, 2, 0.2f});
  Bullet* b = Fire({0, 1, 0}, {0, 0, 1}, false, 10);
  auto* tracer = b->GetComponent<BulletTracer>();
  ASSERT_TRUE(tracer && tracer->line());
  Frames(2);  // a fixed step has moved it
  ASSERT_TRUE(bullet);
  const engine::Vector3 head = tracer->line()->GetPosition(0), tail = tracer->line()->GetPosition(1);
  EXPECT_EQ(head, b->transform()->position());
  EXPECT_LT(tail.z, head.z) << "behind the bullet";
  EXPECT_GE(tail.z, 0.0f) << "not behind the muzzle";
  EXPECT_LE(engine::Vector3::Distance(head, tail), tracer->length + 1e-4f);
  for (int i = 0; i < 30 && bullet; ++i) Frames(1);
  ASSERT_FALSE(bullet);
  engine::GameObject* root = scene().Find("EffectPools");
  ASSERT_TRUE(root);
  ASSERT_EQ(root->transform()->childCount(), 1);
  engine::GameObject* way = root->transform()->children()[0]->gameObject();
  auto* line = way->GetComponent<engine::LineRenderer>();
  ASSERT_TRUE(line);
  EXPECT_TRUE(way->activeSelf()) << "shown on the frame of the hit";
  EXPECT_NEAR(line->GetPosition(1).z, 0, 1e-3f) << "from the muzzle";
  EXPECT_NEAR(line->GetPosition(0).z, 29.9f, 0.3f) << "to the hit";
  Frames(30);
  EXPECT_FALSE(way->activeSelf()) << "faded and back in its pool";
}

// A bullet's contact with a moving body is solved inside the step, and depending on where the step
// ends the bullet may leave it deflected before any contact is reported; the hit counts all the
// same, whatever the distance it was fired from.
TEST_F(BulletTest, AHitOnAMovingBodyCountsFromAnyDistance) {
  for (int step = 0; step < 30; ++step) {
    const float distance = 2.0f + 0.5f * static_cast<float>(step);
    SCOPED_TRACE(distance);
    // A fighter standing on the floor, and a loose block beside it, each facing a bullet.
    engine::GameObject* floor = Floor();
    Player* enemy = Spawn(false, {0, 0, distance}, 180);
    enemy->StopAutoShoot();
    // Aiming off to its side, so that nothing but its body is in the bullet's way.
    enemy->aimTransform()->set_position({-10, 1.4f, distance - 4});
    engine::GameObject* blockObj = engine::CreatePrimitive(scene(), engine::PrimitiveType::Cube, "Block");
    blockObj->transform()->set_position({4, 0.5f, distance});
    blockObj->AddComponent<engine::BoxCollider>();
    blockObj->AddComponent<engine::Rigidbody>()->set_mass(2);
    auto* block = blockObj->AddComponent<Block>();
    Frames(70);  // long enough for the blood of the case before to have played out
    const size_t bloodBefore = Shown(manager->effectParent());
    const engine::Vector3 from{0.05f, 2.0f, 0}, at{0, 1.0f, distance};
    Fire(from, (at - from).normalized(), true, 5);
    engine::Ref<Bullet> atFighter = bullet;
    Fire({4, 0.5f, 0}, {0, 0, 1}, false, 10);
    engine::Ref<Bullet> atBlock = bullet;
    Frames(20);
    EXPECT_FALSE(atFighter);
    EXPECT_FALSE(atBlock);
    EXPECT_EQ(Shown(manager->effectParent()), bloodBefore + 1) << "blood at the fighter";
    EXPECT_LT(enemy->GetComponent<FighterBalance>()->balance(), 1.0f) << "the hit spent the fighter's poise";
    EXPECT_EQ(block->被弾数, 1) << "the block counted the bullet";
    scene().DestroyImmediate(enemy->gameObject());
    scene().DestroyImmediate(blockObj);
    scene().DestroyImmediate(floor);
    data.game.level.enemies.clear();
  }
}

}  // namespace
}  // namespace combat_test
