// Effect and object pools, water splashes, haptics, and the camera's framing math and intro.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/camera_rig/target_group.h"
#include "engine/camera_rig/virtual_camera.h"
#include "engine/core/engine.h"
#include "engine/device/haptics.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "game/camera/camera_manager.h"
#include "game/camera/camera_util.h"
#include "game/data/data.h"
#include "game/effects/particle_manager.h"
#include "game/effects/prefab_manager.h"
#include "game/effects/vibration_manager.h"
#include "game/flow/manual_coroutine.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh engine with its own data folder, then checks the pools, the haptics, the
// framing math and the level intro on objects built by hand. No frame is run: a test calls the
// method it is about and compares the result with worked numbers, and the intro coroutine is
// stepped by hand. The engine and folder belong to the fixture, so nothing carries over between
// tests.
class WorldServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep the folders apart when several test processes run at
    // once.
    dir = fs::temp_directory_path() / ("tidefire-pools-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    engine::EngineOptions o;
    o.dataPath = dir.string();
    eng = std::make_unique<engine::Engine>(o);
  }
  void TearDown() override {
    // The engine goes first, so that anything it still writes into its data folder while closing
    // is removed with the folder.
    eng.reset();
    fs::remove_all(dir);
  }
  fs::path dir;
  std::unique_ptr<engine::Engine> eng;
};

TEST_F(WorldServicesTest, EffectPoolMakesACopyOnlyWhenNoneIsHiddenAndReusesTheLastHidden) {
  engine::Scene& s = eng->scene();
  auto* pool = s.CreateGameObject("pool")->AddComponent<ParticleManager>();
  engine::GameObject* tmpl = s.CreateGameObject("fx", pool->transform());
  tmpl->SetActive(false);
  pool->Setup(tmpl);
  engine::GameObject* first = pool->Get();
  // The template is itself a hidden child of the pool, so the search for a hidden copy has to pass
  // over it.
  EXPECT_NE(first, tmpl);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_FALSE(tmpl->activeSelf()) << "the template stays hidden";
  engine::GameObject* second = pool->Get();
  EXPECT_NE(second, first);
  pool->HideAll();
  EXPECT_EQ(pool->Get(), second) << "the later hidden copy in child order";
  // The template and two copies: the Get after HideAll reused one and made no third.
  EXPECT_EQ(pool->transform()->childCount(), 3);
  // Without a template Get returns null, although a hidden copy was there a moment before.
  pool->Setup(nullptr);
  EXPECT_EQ(pool->Get(), nullptr);
}

TEST_F(WorldServicesTest, ObjectPoolHandsOutReturnsAndIgnoresDoubleRelease) {
  engine::Scene& s = eng->scene();
  auto* pool = s.CreateGameObject("pool")->AddComponent<PrefabManager>();
  engine::GameObject* tmpl = s.CreateGameObject("item", pool->transform());
  // Unlike the effect template above, this one is still active when the pool receives it.
  pool->_prefab = tmpl;
  int made = 0, got = 0, released = 0;
  pool->onInstantiate = [&](engine::GameObject&) { ++made; };
  pool->onGet = [&](engine::GameObject&) { ++got; };
  pool->onRelease = [&](engine::GameObject&) { ++released; };
  engine::GameObject* a = pool->Get();
  EXPECT_FALSE(tmpl->activeSelf()) << "first use hides a template that sits in the scene";
  engine::GameObject* b = pool->Get();
  pool->Release(a);
  // The copy is already back and the next call passes null. Neither may add to the pool or run
  // onRelease, so both counts below stay at one.
  pool->Release(a);
  pool->Release(nullptr);
  EXPECT_EQ(pool->pooledCount(), 1u);
  EXPECT_EQ(released, 1);
  EXPECT_EQ(pool->Get(), a) << "the oldest returned copy comes back";
  // Both a and b are out at this point, and neither may remain in items() afterwards.
  pool->ReleaseAll();
  EXPECT_TRUE(pool->items().empty());
  EXPECT_FALSE(b->activeSelf());
  EXPECT_EQ(made, 2);
  // Three calls to Get, but two copies made: the third call took a back, so onInstantiate runs for
  // new copies and onGet for reused ones too.
  EXPECT_EQ(got, 3);
}

TEST_F(WorldServicesTest, VibrationFollowsTheUsersSetting) {
  auto haptics = std::make_shared<engine::RecordingHaptics>();
  // Registered under the base type named in the template argument, while the test keeps the
  // recording type to read what was played.
  eng->Provide<engine::Haptics>(haptics);
  Data data;
  VibrationManager vibration(&data, eng.get());
  vibration.Short();
  vibration.ClearLevel();
  EXPECT_EQ(haptics->played(), (std::vector<engine::HapticPattern>{engine::HapticPattern::HeavyImpact,
                                                                   engine::HapticPattern::Success}));
  data.user.vibration = false;
  vibration.Short();
  vibration.ClearLevel();
  EXPECT_EQ(haptics->played().size(), 2u);
  // Built with neither data nor engine, so Short must return without using either.
  VibrationManager orphan;
  orphan.Short();
  EXPECT_EQ(haptics->played().size(), 2u) << "no data, no pulse";

  // A long run keeps a bounded record: the latest patterns and a count of all of them.
  data.user.vibration = true;
  for (int i = 0; i < 1000; ++i) vibration.Short();
  vibration.ClearLevel();
  EXPECT_EQ(haptics->played().size(), engine::RecordingHaptics::kKept);
  EXPECT_EQ(haptics->played().back(), engine::HapticPattern::Success);
  // One from the first Short and 1000 from the loop; the calls made with vibration off add
  // nothing. The count therefore includes patterns that the bounded list has already dropped.
  EXPECT_EQ(haptics->count(engine::HapticPattern::HeavyImpact), 1001);
}

TEST_F(WorldServicesTest, FocusPositionFitsBothPointsOnTheFrustumEdges) {
  auto* cam = eng->scene().CreateGameObject("cam")->AddComponent<engine::Camera>();
  std::vector<engine::Vector3> pts{{-1, 0, 10}, {1, 0, 10}};
  engine::Vector3 p = CameraUtil::GetFocusPosition(*cam, pts, -1, -1, 1, 1);
  EXPECT_NEAR(p.x, 0, 1e-5);
  EXPECT_NEAR(p.y, 0, 1e-5);
  // With edge slopes of -1 and 1 the view's half width equals the distance. Points one unit either
  // side of the axis fit from distance 1, so z is 10 - 1 = 9.
  EXPECT_NEAR(p.z, 9, 1e-5);
  // A single point has no spread and needs no distance, so the camera lands on the point itself.
  std::vector<engine::Vector3> one{{2, 3, 4}};
  engine::Vector3 q = CameraUtil::GetFocusPosition(*cam, one, -1, -1, 1, 1);
  EXPECT_NEAR(q.x, 2, 1e-5);
  EXPECT_NEAR(q.y, 3, 1e-5);
  EXPECT_NEAR(q.z, 4, 1e-5);
  cam->set_fieldOfView(90);
  cam->set_aspect(2);
  engine::Vector2 f = CameraUtil::CalcFrustum(*cam, {0, 5, 10});
  // The height at depth 10 is 2 * 10 * tan(45°) = 20, and the aspect of 2 makes the width 40.
  // Depth along the view is what counts: the straight-line distance to this point, about 11.2,
  // would give a height of 22.4.
  EXPECT_NEAR(f.y, 20, 1e-3);
  EXPECT_NEAR(f.x, 40, 1e-3);
}

// The rig stands as near as every member's room allows, centres the weighted centre within the
// freedom left, and keeps its minimum distance and insets. A 90-degree lens on a square view: the
// view's edges have slopes of plus and minus one.
TEST_F(WorldServicesTest, RigFramesEveryRoomAndPullsTowardsTheWeightedCentre) {
  struct Case {
    const char* what;
    engine::Vector3 a, b;
    float weightA, weightB, room;
    engine::VirtualCamera::Framing framing;
    engine::Vector3 expected;
  };
  using F = engine::VirtualCamera::Framing;
  // In the first row a half spread of 3 needs distance 3, so z = 10 - 3 = 7. A room of 1 makes
  // that 4 and z = 6; half of the room makes it 3.5 and z = 6.5. In the row with weights 3 and 1
  // the weighted centre has x = -2, yet x stays 0, because the points already touch both side
  // edges and leave no freedom there.
  const Case cases[] = {
      {"two points on the side edges", {-3, 0, 10}, {3, 0, 10}, 1, 1, 0, F{}, {0, 0, 7}},
      {"rooms push the camera back", {-3, 0, 10}, {3, 0, 10}, 1, 1, 1, F{}, {0, 0, 6}},
      {"rooms kept only in part across", {-3, 0, 10}, {3, 0, 10}, 1, 1, 1, F{.marginAcross = 0.5f}, {0, 0, 6.5f}},
      {"the minimum distance holds it back", {-3, 0, 10}, {3, 0, 10}, 1, 1, 0, F{.minimumDistance = 5}, {0, 0, 5}},
      // Across binds at depth 6; up and down the camera may sit anywhere in [-3, 3] and takes the
      // weighted centre's height, -0.5.
      {"the heavier member pulls the free axis", {-4, -1, 10}, {4, 1, 10}, 3, 1, 0, F{}, {0, -0.5f, 6}},
      // A top inset of a quarter of the height: the framed part's edges have slopes -1 and 0.5, so
      // two points 5 m apart at depth 10 fit from 3.33 m back, the camera a third of the way up.
      {"a top inset shifts the framed part down", {0, 0, 10}, {0, 5, 10}, 1, 1, 0, F{.insetTop = 0.25f},
       {0, 10.0f / 3, 20.0f / 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new group and new members for each row, since the rows share one scene and earlier members
    // must not count.
    auto* group = eng->scene().CreateGameObject("group")->AddComponent<engine::TargetGroup>();
    engine::GameObject* a = eng->scene().CreateGameObject("a");
    engine::GameObject* b = eng->scene().CreateGameObject("b");
    a->transform()->set_position(c.a);
    b->transform()->set_position(c.b);
    group->AddMember(a->transform(), c.weightA, c.room);
    group->AddMember(b->transform(), c.weightB, c.room);
    engine::Vector3 at;
    // The identity rotation looks along +z. The position is an output argument, so the row stops
    // here if the call reports that it found none.
    ASSERT_TRUE(engine::VirtualCamera::FramingPosition(*group, engine::Quaternion::identity(), 90, 1, c.framing, at));
    EXPECT_NEAR(at.x, c.expected.x, 1e-4);
    EXPECT_NEAR(at.y, c.expected.y, 1e-4);
    EXPECT_NEAR(at.z, c.expected.z, 1e-4);
  }
  auto* empty = eng->scene().CreateGameObject("empty")->AddComponent<engine::TargetGroup>();
  engine::Vector3 unused;
  // With no members there is nothing to frame: the call returns false, and the output is not read.
  EXPECT_FALSE(engine::VirtualCamera::FramingPosition(*empty, engine::Quaternion::identity(), 90, 1, {}, unused));
}

TEST_F(WorldServicesTest, IntroRunsOnlyEveryFifthLevelAndSettingsApplyWhatTheyFlag) {
  engine::Scene& s = eng->scene();
  auto* cm = s.CreateGameObject("cm")->AddComponent<CameraManager>();
  auto* cam = s.CreateGameObject("cam")->AddComponent<engine::Camera>();
  cam->set_fieldOfView(33);
  CameraSettings other;
  other.name = "Default";
  other.pos = true;
  other.posValue = {1, 2, 3};
  CameraManager::Links links;
  links.mainCamera = cam;
  links.settings = {other};
  // No setting has this name, so StartGame has to fall back to the one called "Default".
  links.settingName = "Missing";
  // The links are moved from here and must not be read afterwards.
  cm->Setup(std::move(links));
  cm->StartGame();
  EXPECT_EQ(cm->settingName(), "Default");
  EXPECT_FLOAT_EQ(cam->fieldOfView(), 33) << "fov flag off leaves the lens alone";
  EXPECT_FLOAT_EQ(cam->transform()->position().z, 3);

  Data data;
  // Level 0 counts as a multiple of five and gets the intro, while level 3 must finish without
  // spending a frame.
  for (auto [level, frames] : {std::pair{0, 1}, std::pair{3, 0}, std::pair{5, 1}, std::pair{10, 1}}) {
    data.user.level = level;
    ManualCoroutine intro(cm->CoStartLevel(data));  // the first part runs here
    // At level 5 the coroutine is suspended once, so n starts at 1, and the next MoveNext ends it
    // and returns false. At level 3 it has finished inside the constructor, so depth is 0 and n
    // stays 0.
    int n = intro.depth() > 0 ? 1 : 0;              // suspended: one frame spent
    while (intro.MoveNext()) ++n;
    EXPECT_EQ(n, frames) << "level " << level;
  }
}

}  // namespace
