// Characters: standing, the kill and fall tests, tap aiming through HitIgnore, spawning from stand
// points, the stage transition without a next level.
#include <gtest/gtest.h>

#include "combat_fixture.h"
#include "engine/render/camera.h"
#include "game/camera/camera_manager.h"
#include "game/flow/manual_coroutine.h"
#include "game/level/level.h"

namespace combat_test {
namespace {

class PlayerTest : public CombatScene {};

TEST_F(PlayerTest, EveryTemplateStandsForTenSecondsUnhit) {
  Floor();
  // The user, an enemy and a boss, set up as in a level (gun in hand, aiming), far enough apart
  // that nobody's aim error matters: nobody shoots within the ten seconds.
  data.user.testHandGun = true;
  Player* user = Spawn(true, {-6, 0, 0});
  Player* enemy = Spawn(false, {0, 0, 0});
  engine::GameObject* bossStand = scene().CreateGameObject("BossStand");
  bossStand->transform()->set_position({6, 0, 0});
  auto* stand = bossStand->AddComponent<LevelPlayer>();
  // The boss is built by hand from its own prefab, and the empty BossStand object exists only to
  // carry the LevelPlayer that Set takes.
  engine::GameObject* bossObj = scene().Instantiate(*manager->GetConstant()->enemyBossPrefab, {6, 0, 0},
                                                    engine::Quaternion::identity());
  Player* boss = bossObj->GetComponent<Player>();
  bossObj->SetActive(true);
  boss->Set(data, *stand);
  for (Player* p : {user, enemy, boss}) {
    p->StopAutoShoot();
    // The aim point starts 0.4 above the body and 8 ahead along +z. With no sideways offset the
    // three aim along parallel lines at x = -6, 0 and 6, so none has another in front of its gun.
    p->aimTransform()->set_position(p->rigidbody()->position() + engine::Vector3{0, 0.4f, 8});
  }
  Frames(600);
  for (Player* p : {user, enemy, boss}) {
    engine::Transform* head = p->animation()->GetBoneTransform(engine::HumanBodyBones::Head);
    // The boss is held to limits 1.3 times as high: body above 1.105 and head above 1.82, against
    // 0.85 and 1.4 for the others. A fighter that has sunk or toppled fails here even while
    // isKilled is still false.
    const float size = p == boss ? 1.3f : 1.0f;
    EXPECT_GT(p->rigidbody()->position().y, 0.85f * size) << p->gameObject()->name();
    EXPECT_GT(head->position().y, 1.4f * size) << p->gameObject()->name();
    EXPECT_FALSE(p->isKilled());
  }
}

TEST_F(PlayerTest, MuzzleAtTheWaterLineKills) {
  Floor();
  struct Case {
    float height;
    bool killed;
  };
  // The kill line is y = 0 and belongs to the killing side: a muzzle at 0.001 spares the
  // character, one at exactly 0 kills it.
  for (const Case& k : {Case{0.001f, false}, Case{0.0f, true}, Case{-0.5f, true}}) {
    Player* p = Spawn(false, {0, 0, 0});
    Frames(1);
    // Off the hand, so that the height is exactly the one under test.
    p->muzzleTransform()->SetParent(nullptr, false);
    p->muzzleTransform()->set_position({0, k.height, 0});
    // Update is called directly instead of through a frame, so that the kill test sees the muzzle
    // at the height just set, with no physics step in between.
    p->Update();
    EXPECT_EQ(p->isKilled(), k.killed) << k.height;
    // Each case gets a fresh character, because the killed state of one would spoil the next.
    scene().DestroyImmediate(p->gameObject());
  }
}

TEST_F(PlayerTest, FallingOnlyAboveTheThreshold) {
  Floor();
  Player* p = Spawn(true, {0, 0, 0});
  Frames(2);
  // Read from the constants in use, so the cases stay right when the tuning changes.
  const float threshold = manager->GetConstant()->落下しきい値;
  struct Case {
    float speed;
    bool falling;
  };
  // The threshold itself is not yet a fall; 0.01 more is. All cases run on one character in this
  // order, so the last one, at rest, also checks that it comes back from "Falling" to "Idle".
  for (const Case& k : {Case{threshold, false}, Case{threshold + 0.01f, true}, Case{0, false}}) {
    // Downward speed is a negative y velocity. Calling Update right after setting it keeps gravity
    // and contacts from changing the speed before it is tested.
    p->rigidbody()->set_velocity({0, -k.speed, 0});
    p->Update();
    EXPECT_EQ(p->falling(), k.falling) << k.speed;
    EXPECT_EQ(p->animationSource()->currentStateName(), k.falling ? "Falling" : "Idle") << k.speed;
  }
  // With fall detection off nothing falls.
  std::vector<PlayerManager::Constant> sets = manager->allConstants();
  // This edits a copy; the manager sees it only through SetConstants, called with the name already
  // in use. The test relies on the first set being that one.
  sets.front().落下アニメ = false;
  manager->SetConstants(sets, manager->constantName());
  p->rigidbody()->set_velocity({0, -50, 0});
  p->Update();
  EXPECT_FALSE(p->falling());
}

// A camera looking along +z with the aim collider ahead of it.
class TapTest : public CombatScene {
 protected:
  // Everything lies on the line x = 0, y = 1: the camera at z = -10 and the aim sphere of radius 1
  // at z = 6, whose near side is therefore at z = 5.
  void SetUp() override {
    engine::GameObject* camObj = scene().CreateGameObject("Camera");
    camObj->transform()->set_position({0, 1, -10});
    auto* cam = camObj->AddComponent<engine::Camera>();
    engine::GameObject* aimObj = scene().CreateGameObject("Aim");
    aimObj->transform()->set_position({0, 1, 6});
    aim = aimObj->AddComponent<engine::SphereCollider>();
    aim->set_radius(1);
    aim->set_isTrigger(true);
    camera = scene().CreateGameObject("CameraManager")->AddComponent<CameraManager>();
    CameraManager::Links links;
    links.mainCamera = cam;
    links.collider = aim;
    camera->Setup(std::move(links));
    Frames(1);
    // The screen point of a spot straight ahead of the camera. Each tap uses it, so the ray stays
    // the same and only what stands in its way changes.
    centre = cam->WorldToScreenPoint({0, 1, 0});
  }
  bool Tap(engine::Vector3& target) { return PlayerManager::TapTarget(*camera, {centre.x, centre.y}, target); }

  CameraManager* camera = nullptr;
  engine::SphereCollider* aim = nullptr;
  engine::Vector3 centre;
};

TEST_F(TapTest, HitIgnoreDefersToTheAimColliderThenToThePreviousTarget) {
  // The box is 0.2 thick around z = 0, so the ray from z = -10 meets its front face at z = -0.1.
  engine::GameObject* wall = StaticBox({0, 1, 0}, {4, 4, 0.2f});
  engine::Vector3 target;
  ASSERT_TRUE(Tap(target));
  EXPECT_NEAR(target.z, -0.1f, 1e-3f) << "a plain collider is hit where the ray meets it";

  // The wall stays where it is; only the added component makes the same tap pass on to the sphere,
  // at 6 - 1 = 5.
  wall->AddComponent<HitIgnore>();
  ASSERT_TRUE(Tap(target));
  EXPECT_NEAR(target.z, 5.0f, 1e-3f) << "through a HitIgnore collider, the aim collider decides";

  // At x = 30 the sphere of radius 1 is far off the ray, which leaves only the ignored wall in the
  // way.
  aim->transform()->set_position({30, 1, 6});
  Frames(1);  // a moved collider is placed at the next step
  EXPECT_FALSE(Tap(target)) << "missing the aim collider too is no hit";

  // A shot without a hit goes to the previous real target.
  Floor();
  Player* user = Spawn(true, {0, 0, -3});
  user->Shoot({1, 2, 3}, true);
  // The second argument says whether the target was really hit: {9, 9, 9} comes with false, so
  // lastTarget keeps the point of the shot before.
  user->Shoot({9, 9, 9}, false);
  EXPECT_EQ(user->lastTarget(), engine::Vector3(1, 2, 3));
}

TEST_F(PlayerTest, StandPointsSpawnTheirTemplatesAndHandGunTestArmsEveryEnemy) {
  engine::GameObject* levelObj = scene().CreateGameObject("Level");
  auto* level = levelObj->AddComponent<Level>();
  struct Stand {
    bool user;
    ModelType model;
    float x;
  };
  // The user's stand sits between the two enemy stands, so the enemies list must skip it and keep
  // the order of the others: the boss at 0, the normal enemy at 1.
  for (const Stand& s : {Stand{false, ModelType::Boss, -3}, Stand{true, ModelType::Normal, 0},
                         Stand{false, ModelType::Normal, 3}}) {
    engine::GameObject* go = scene().CreateGameObject("Stand", levelObj->transform());
    go->transform()->set_position({s.x, 0, 0});
    auto* lp = go->AddComponent<LevelPlayer>();
    lp->user = s.user;
    lp->modelType = s.model;
    // Each stand asks for a machine gun, so the hand guns and the shotgun found below can only
    // come from the user data.
    lp->gunType = GunType::MachineGun;
  }
  Floor();
  // Both settings and the current level must be in place before StartLevel, which arms the
  // characters as it spawns them.
  data.user.testHandGun = true;
  data.user.gunType = GunType::ShotGun;
  data.game.level.currentLevel = level;
  manager->StartLevel(data);
  LevelData& ld = data.game.level;
  ASSERT_EQ(ld.enemies.size(), 2u);
  ASSERT_TRUE(ld.player);
  EXPECT_EQ(ld.enemies[0]->gameObject()->name(), "Boss(Clone)");
  EXPECT_EQ(ld.enemies[1]->gameObject()->name(), "Enemy(Clone)");
  for (auto& e : ld.enemies) EXPECT_NE(dynamic_cast<HandGun*>(e->gun()), nullptr);
  EXPECT_NE(dynamic_cast<ShotGun*>(ld.player->gun()), nullptr) << "the user keeps its own gun";
}

TEST_F(PlayerTest, NextLevelTransitionWithoutANextLevelEndsAtOnce) {
  data.game.process.nextLevel = false;
  // Two members are called nextLevel: the one in process is a flag that is up during the
  // transition, the one in level is the level to go to, left unset here.
  ManualCoroutine co(manager->CoNextLevel(data));
  EXPECT_FALSE(co.MoveNext());
  EXPECT_FALSE(data.game.process.nextLevel);
}

TEST_F(PlayerTest, NextLevelTransitionCarriesTheUserUnderAPlainDrone) {
  Floor();
  Player* user = Spawn(true, {0, 0, 0});
  Frames(30);
  engine::GameObject* nextObj = scene().CreateGameObject("NextLevel");
  data.game.level.nextLevel = nextObj->AddComponent<Level>();
  engine::GameObject* stand = scene().CreateGameObject("Stand", nextObj->transform());
  stand->transform()->set_position({4, 1, 6});
  stand->AddComponent<LevelPlayer>()->user = true;
  // The current roots are handed back unchanged; the drone is a bare object with no components
  // added.
  manager->Setup({.playerRoot = manager->playerParent(),
                  .bulletRoot = manager->bulletParent(),
                  .drone = scene().CreateGameObject("Drone")});

  // The opening part runs before the first MoveNext: straight after this line the flag is up, the
  // drone is shown and the user hangs.
  ManualCoroutine co(manager->CoNextLevel(data));
  EXPECT_TRUE(data.game.process.nextLevel);
  EXPECT_TRUE(manager->drone()->activeSelf());
  EXPECT_EQ(user->animationName(), "HangingIdle");
  int frames = 0;
  // One frame follows each step, so the body moves along with the transition. The cap of 600 stops
  // one that never finishes, and the check after the loop reports it.
  while (co.MoveNext() && frames < 600) {
    Frames(1);
    ++frames;
  }
  EXPECT_LT(frames, 600);
  EXPECT_FALSE(data.game.process.nextLevel);
  EXPECT_FALSE(manager->drone()->activeSelf());
  EXPECT_EQ(user->animationName(), "Idle");
  // Only x and z are compared with the stand at (4, 1, 6); the height is left open.
  const engine::Vector3 hips = user->rigidbody()->position();
  // Released 0.3 s before the end, the body drifts a little on.
  EXPECT_NEAR(hips.x, 4, 0.6f);
  EXPECT_NEAR(hips.z, 6, 0.6f);
}

}  // namespace
}  // namespace combat_test
