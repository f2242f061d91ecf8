// Bullets: what a first contact does to a static collider, a body and a character.
#include <gtest/gtest.h>

#include "combat_fixture.h"
#include "game/combat/blood_effect.h"
#include "game/combat/bullet.h"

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

}  // namespace
}  // namespace combat_test
