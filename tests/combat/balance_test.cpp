// The fighters' balance: a fighter firing its gun stands on its tower, a light hit staggers it and
// it recovers, hard hits throw it off into the sea.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "combat_fixture.h"
#include "game/combat/blocks.h"
#include "game/combat/bullet.h"
#include "game/combat/fighter_balance.h"

namespace combat_test {
namespace {

enum class Template { User, Enemy, Boss };

const char* Name(Template t) { return t == Template::User ? "user" : t == Template::Enemy ? "enemy" : "boss"; }

float Lean(const Player& p) {
  const engine::Vector3 up = p.rigidbody()->rotation() * engine::Vector3::up();
  return std::acos(std::clamp(up.y, -1.0f, 1.0f)) * engine::kRad2Deg;
}

float Horizontal(engine::Vector3 a, engine::Vector3 b) {
  a.y = b.y = 0;
  return engine::Vector3::Distance(a, b);
}

// A tower as the levels build them: a static pillar rising to 2 m out of the sea (there is no
// floor: the water line is y = 0) and two 2 kg blocks on it; the fighter stands on top at 3.6 m.
class TowerScene : public CombatScene {
 protected:
  static constexpr float kTop = 3.6f;

  void Tower(engine::Vector3 at, float width) {
    StaticBox({at.x, 0.5f, at.z}, {2 * width, 3, 2 * width});
    for (int i = 0; i < 2; ++i) {
      engine::GameObject* b = StaticBox({at.x, 2.4f + 0.8f * static_cast<float>(i), at.z}, {width, 0.8f, width});
      b->AddComponent<engine::Rigidbody>()->set_mass(2);
    }
  }

  // A fighter of `kind` on a tower at `at`, facing -z (the user's side) unless told otherwise, its
  // own fire off.
  Player* OnTower(Template kind, engine::Vector3 at = {0, 0, 0}, float yaw = 180) {
    const bool boss = kind == Template::Boss;
    Tower(at, boss ? 1.6f : 1.2f);
    const engine::Vector3 stand{at.x, kTop, at.z};
    Player* p = nullptr;
    if (kind == Template::Boss) {
      engine::GameObject* standObj = scene().CreateGameObject("BossStand");
      standObj->transform()->SetPositionAndRotation(stand, engine::Quaternion::Euler(0, yaw, 0));
      auto* lp = standObj->AddComponent<LevelPlayer>();
      engine::GameObject* go = scene().Instantiate(*manager->GetConstant()->enemyBossPrefab, stand,
                                                   standObj->transform()->rotation(), manager->playerParent()->transform());
      p = go->GetComponent<Player>();
      p->set_manager(manager);
      go->SetActive(true);
      p->Set(data, *lp);
      data.game.level.enemies.emplace_back(p);
    } else {
      p = Spawn(kind == Template::User, stand, yaw);
    }
    p->StopAutoShoot();
    return p;
  }

  // A bullet fired along `direction` from `from` as `enemy`'s or the user's gun would.
  void Fire(engine::Vector3 from, engine::Vector3 direction, bool enemy, float power) {
    engine::GameObject* go = scene().Instantiate(*eng.resources().LoadTemplate("Bullet"), from,
                                                 engine::Quaternion::LookRotation(direction),
                                                 manager->bulletParent()->transform());
    go->SetActive(true);
    go->GetComponent<Bullet>()->Shoot(direction, GunBase::kShootPower, enemy, power);
  }

  engine::Vector3 Chest(const Player& p) const { return p.rigidbody()->position() + engine::Vector3{0, 0.35f, 0}; }
};

// ---- firing, unhit ----

struct Armed {
  Template kind;
  GunType gun;
};
void PrintTo(const Armed& a, std::ostream* os) { *os << Name(a.kind) << " with " << GunTypeExtention::Name(a.gun); }

class StandsFiring : public TowerScene, public ::testing::WithParamInterface<Armed> {};

TEST_P(StandsFiring, ThirtySecondsOnItsTowerAimingAndFiring) {
  const Armed a = GetParam();
  Player* p = OnTower(a.kind);
  p->SetGun(a.gun);
  const engine::Vector3 start = p->rigidbody()->position();
  const float standing = start.y;
  auto* balance = p->GetComponent<FighterBalance>();
  ASSERT_NE(balance, nullptr);
  // Two targets far off on the user's side (well clear of the tower), swapped between shots, so
  // that the arm swings and the gun kicks as in a level.
  const engine::Vector3 targets[2] = {{-3, 2, -14}, {3, 4, -14}};
  float maxLean = 0, maxDrift = 0;
  for (int second = 0; second < 30; ++second) {
    const engine::Vector3 target = targets[second % 2];
    p->aimTransform()->set_position(target);
    if (second % 2 == 1) p->Shoot(target, true);
    for (int f = 0; f < 60; ++f) {
      Frames(1);
      maxLean = std::max(maxLean, Lean(*p));
      maxDrift = std::max(maxDrift, Horizontal(p->rigidbody()->position(), start));
    }
  }
  EXPECT_FALSE(p->isKilled());
  EXPECT_FALSE(balance->lost());
  EXPECT_LT(maxLean, 15.0f) << "its own recoil and aim never tip it";
  EXPECT_LT(maxDrift, 0.25f) << "its stance never creeps towards the edge";
  EXPECT_NEAR(p->rigidbody()->position().y, standing, 0.1f);
  EXPECT_FLOAT_EQ(balance->balance(), 1.0f) << "recoil spends no poise";
}

INSTANTIATE_TEST_SUITE_P(
    EveryTemplateAndGun, StandsFiring,
    ::testing::Values(Armed{Template::User, GunType::HandGun}, Armed{Template::User, GunType::MachineGun},
                      Armed{Template::User, GunType::ShotGun}, Armed{Template::Enemy, GunType::HandGun},
                      Armed{Template::Enemy, GunType::MachineGun}, Armed{Template::Enemy, GunType::ShotGun},
                      Armed{Template::Boss, GunType::HandGun}, Armed{Template::Boss, GunType::MachineGun},
                      Armed{Template::Boss, GunType::ShotGun}),
    [](const ::testing::TestParamInfo<Armed>& param) {
      return std::string(Name(param.param.kind)) + "_" + GunTypeExtention::Name(param.param.gun);
    });

// ---- a light hit ----

struct LightHit {
  Template victim;
  bool enemyBullet;  // the bullet's side: its push is the enemies' 5 or the user's 10
  float power;
};
void PrintTo(const LightHit& h, std::ostream* os) { *os << Name(h.victim) << " hit by a push of " << h.power; }

class StaggersAndRecovers : public TowerScene, public ::testing::WithParamInterface<LightHit> {};

TEST_P(StaggersAndRecovers, TheHipsGiveWayAndTheFighterStandsAgain) {
  const LightHit h = GetParam();
  Player* p = OnTower(h.victim);
  auto* balance = p->GetComponent<FighterBalance>();
  p->aimTransform()->set_position({0, 2, -14});
  Frames(60);
  const engine::Vector3 before = p->rigidbody()->position();
  // Straight into its chest from in front (the fighter faces -z).
  const engine::Vector3 chest = Chest(*p);
  Fire(chest + engine::Vector3{0, 0, -4}, {0, 0, 1}, h.enemyBullet, h.power);
  float peak = 0, lowest = 1;
  for (int f = 0; f < 60; ++f) {
    Frames(1);
    peak = std::max(peak, Horizontal(p->rigidbody()->position(), before));
    lowest = std::min(lowest, balance->balance());
  }
  EXPECT_LT(lowest, 0.9f) << "the hit spent poise";
  EXPECT_GT(peak, 0.05f) << "the hit shoved the hips back";
  Frames(240);
  EXPECT_FALSE(balance->lost());
  EXPECT_FALSE(p->isKilled());
  EXPECT_LT(Lean(*p), 8.0f) << "upright again";
  EXPECT_NEAR(p->rigidbody()->position().y, before.y, 0.05f) << "standing at full height again";
  EXPECT_LT(p->rigidbody()->velocity().magnitude(), 0.3f) << "and still";
  EXPECT_GT(balance->balance(), lowest) << "its poise came back";
}

INSTANTIATE_TEST_SUITE_P(
    Templates, StaggersAndRecovers,
    ::testing::Values(LightHit{Template::User, true, 5}, LightHit{Template::Enemy, false, 0},
                      LightHit{Template::Boss, false, 10}),
    [](const ::testing::TestParamInfo<LightHit>& param) { return std::string(Name(param.param.victim)); });

// ---- hard hits ----

enum class Blow { ShotGunClose, Tnt, HandGunHits };
std::string BlowName(Blow b) {
  return b == Blow::ShotGunClose ? "ShotGunAtThreeMetres" : b == Blow::Tnt ? "TntCrate" : "ThreeHandGunHits";
}
void PrintTo(Blow b, std::ostream* os) { *os << BlowName(b); }

class ThrownIntoTheSea : public TowerScene, public ::testing::WithParamInterface<Blow> {};

TEST_P(ThrownIntoTheSea, OffItsTowerAndUnderTheWaterLine) {
  Player* enemy = OnTower(Template::Enemy);
  enemy->aimTransform()->set_position({0, 2, -14});
  Frames(60);
  ASSERT_FALSE(enemy->isKilled());
  switch (GetParam()) {
    case Blow::ShotGunClose: {
      // The user's shotgun from the next tower, three metres off.
      Player* user = OnTower(Template::User, {0, 0, -3}, 0);
      user->SetGun(GunType::ShotGun);
      Frames(30);
      user->Shoot(Chest(*enemy), true);
      break;
    }
    case Blow::Tnt: {
      // A crate beside the enemy's feet goes off with the levels' throw.
      engine::GameObject* go = scene().CreateGameObject("Tnt");
      go->transform()->set_position(enemy->rigidbody()->position() + engine::Vector3{0.9f, -0.8f, 0});
      go->AddComponent<Tnt>()->ThrowEnemies(data.game.level, go->transform()->position());
      break;
    }
    case Blow::HandGunHits:
      // The user's hand gun, a shot every half second, three times.
      for (int i = 0; i < 3; ++i) {
        Fire(Chest(*enemy) + engine::Vector3{0, 0, -6}, {0, 0, 1}, false, 10);
        Frames(30);
      }
      break;
  }
  for (int f = 0; f < 6 * 60 && !enemy->isKilled(); ++f) Frames(1);
  EXPECT_TRUE(enemy->GetComponent<FighterBalance>()->lost());
  EXPECT_TRUE(enemy->isKilled()) << "muzzle at " << enemy->muzzleTransform()->position().y;
}

INSTANTIATE_TEST_SUITE_P(Blows, ThrownIntoTheSea, ::testing::Values(Blow::ShotGunClose, Blow::Tnt, Blow::HandGunHits),
                         [](const ::testing::TestParamInfo<Blow>& param) { return BlowName(param.param); });

}  // namespace
}  // namespace combat_test
