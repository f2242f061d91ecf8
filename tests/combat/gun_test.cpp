// Guns: the hand gun's busy rule, the machine gun under a finger and in an enemy's burst, the
// shotgun's recoil switches and ring, and the aim kick.
#include <gtest/gtest.h>

#include "combat_fixture.h"
#include "game/combat/bullet.h"

namespace combat_test {
namespace {

class GunTest : public CombatScene {
 protected:
  void SetUp() override { Floor(); }
  int Bullets() const {
    int n = 0;
    for (engine::Transform* t : manager->bulletParent()->transform()->children())
      if (t->gameObject()->GetComponent<Bullet>()) ++n;
    return n;
  }
  std::vector<Bullet*> BulletList() const {
    std::vector<Bullet*> out;
    for (engine::Transform* t : manager->bulletParent()->transform()->children())
      if (auto* b = t->gameObject()->GetComponent<Bullet>()) out.push_back(b);
    return out;
  }
  // A fighter that has stood for a second, gun raised.
  Player* Ready(bool user) {
    Player* p = Spawn(user, {0, 0, 0});
    Frames(60);
    return p;
  }
  // Somewhere in the open sky, so that no bullet lands during the test.
  const engine::Vector3 sky{0, 60, 40};
};

TEST_F(GunTest, HandGunDropsATriggerWhileBusy) {
  Player* user = Ready(true);
  user->gun()->bulletInterval = {0, 0};
  Frames(1);
  user->Shoot(sky, true);
  EXPECT_TRUE(user->gun()->shooting());
  user->Shoot(sky, true);  // before the routine's next step: lost
  EXPECT_EQ(Bullets(), 1);
  Frames(2);
  EXPECT_FALSE(user->gun()->shooting());
  user->Shoot(sky, true);
  EXPECT_EQ(Bullets(), 2);
}

TEST_F(GunTest, MachineGunFiresWhileTheFingerIsHeld) {
  data.user.gunType = GunType::MachineGun;
  Player* user = Ready(true);
  ASSERT_NE(dynamic_cast<MachineGun*>(user->gun()), nullptr);
  user->gun()->bulletInterval = {0.1f, 0.1f};
  // A tap released before the first pause ends: one bullet.
  input->InjectTouch(0, {10, 10}, engine::TouchPhase::Began);
  Frames(1);
  user->Shoot(sky, true);
  input->InjectTouch(0, {10, 10}, engine::TouchPhase::Ended);
  Frames(30);
  EXPECT_EQ(Bullets(), 1);
  // Held for half a second: a bullet every 0.1 s or so.
  input->InjectTouch(0, {10, 10}, engine::TouchPhase::Began);
  Frames(1);
  user->Shoot(sky, true);
  Frames(30);
  input->InjectTouch(0, {10, 10}, engine::TouchPhase::Ended);
  Frames(30);
  EXPECT_GE(Bullets(), 1 + 4);
  EXPECT_LE(Bullets(), 1 + 6);
}

TEST_F(GunTest, EnemyBurstHasTheIntegerPartOfItsCountButAtLeastOneBullet) {
  struct Case {
    engine::Vector2 count;
    int bullets;
  };
  for (const Case& c : {Case{{0, 0}, 1}, Case{{2.9f, 2.9f}, 2}, Case{{4, 4}, 4}}) {
    Player* enemy = Ready(false);
    enemy->StopAutoShoot();  // only the shot under test
    enemy->SetGun(GunType::MachineGun);
    enemy->gun()->bulletCount = c.count;
    enemy->gun()->bulletInterval = {0, 0};
    Frames(1);
    const int before = Bullets();
    enemy->Shoot(sky, true);
    Frames(20);
    EXPECT_EQ(Bullets() - before, c.bullets) << c.count.x;
    scene().Destroy(enemy->gameObject());
    Frames(1);
  }
}

TEST_F(GunTest, ShotGunRecoilFollowsTheUserSwitches) {
  struct Case {
    bool shotGun0, shotGun1;
    float recoil;
  };
  for (const Case& c : {Case{false, false, 30}, Case{true, false, 0}, Case{false, true, 10}, Case{true, true, 10}})
    EXPECT_EQ(ShotGun::RecoilFor(c.shotGun0, c.shotGun1), c.recoil) << c.shotGun0 << c.shotGun1;
}

TEST_F(GunTest, ShotGunFiresARingOfFiveParallelBullets) {
  data.user.gunType = GunType::ShotGun;
  Player* user = Ready(true);
  Frames(1);
  const engine::Vector3 muzzle = user->muzzleTransform()->position();
  user->Shoot(sky, true);
  std::vector<Bullet*> bullets = BulletList();
  ASSERT_EQ(bullets.size(), 5u);
  const engine::Vector3 along = (sky - muzzle - engine::Vector3{0.2f, 0, 0}).normalized();
  for (size_t i = 0; i < bullets.size(); ++i) {
    const engine::Vector3 offset = bullets[i]->transform()->position() - muzzle;
    EXPECT_NEAR(offset.x, 0.2f, 1e-4f);
    EXPECT_LE(std::abs(offset.y), 0.4f + 1e-4f);
    EXPECT_LE(std::abs(offset.z), 0.4f + 1e-4f);
    // Spawn point and aim point carry the same offset, so every bullet flies the same way.
    EXPECT_NEAR(engine::Vector3::Dot(bullets[i]->transform()->forward(), along), 1.0f, 1e-4f);
    for (size_t j = 0; j < i; ++j)
      EXPECT_GT((bullets[i]->transform()->position() - bullets[j]->transform()->position()).magnitude(), 1e-3f);
  }
  EXPECT_FALSE(user->gun()->shooting()) << "busy only within its own step";
}

TEST_F(GunTest, SecondKickCompletesTheFirst) {
  Player* user = Ready(true);
  Frames(1);
  const float kick = user->gun()->shootAnimationY;
  user->SetAim({0, 1, 10});
  Frames(3);
  EXPECT_GT(user->aimTransform()->position().y, 1.0f);
  user->SetAim({0, 2, 10});
  // Completing the first kick puts the height back where that kick began; the second kick runs
  // from there, never from the first kick's peak.
  EXPECT_NEAR(user->aimTransform()->position().y, 1.0f, 1e-4f);
  EXPECT_EQ(user->aimTransform()->position().z, 10.0f);
  float peak = 0;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    peak = std::max(peak, user->aimTransform()->position().y);
  }
  EXPECT_GT(peak, 1.0f + kick * 0.5f);
  EXPECT_LE(peak, 1.0f + kick + 1e-3f);
  EXPECT_NEAR(user->aimTransform()->position().y, 1.0f, 1e-3f);
}

}  // namespace
}  // namespace combat_test
