/*
 * Exercises the progress routines, colour and transform helpers, child walks and tween utilities
 * used by the game's effects. Tests that need a scene or a clock share a fixture that owns a fresh
 * engine; routines are stepped by hand, one engine frame per suspension, so each value they report
 * can be predicted. The tween helpers run against small fakes that offer just the colour accessors
 * they need. Frame times such as 0.25 are exact in binary, which allows exact comparisons of the
 * progress values.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/effects/image_ext.h"
#include "game/effects/lerp_util.h"
#include "game/effects/misc_util.h"
#include "game/effects/transform_extension.h"
#include "game/effects/transform_extensions.h"
#include "game/effects/tween_utils.h"
#include "game/effects/util.h"

namespace {

using engine::Vector3;

class EffectsTest : public ::testing::Test {
 protected:
  // Options is static because it runs while the engine member is still being constructed.
  EffectsTest() : engine_(Options()) {}
  static engine::EngineOptions Options() {
    engine::EngineOptions o;
    o.seeded = true;
    return o;
  }
  // Without a parent the object is created at the root of the scene.
  engine::GameObject* Make(const std::string& name, engine::GameObject* parent = nullptr) {
    return engine_.scene().CreateGameObject(name, parent ? parent->transform() : nullptr);
  }
  // Advances a routine once per frame of `dt` (the routine reads that frame's time); returns the
  // number of suspensions before it ended.
  int Run(engine::Routine r, float dt, int maxFrames = 100) {
    int suspended = 0;
    while (r.MoveNext()) {
      // Guards against a routine that never ends. The break comes before the frame, so a limit of
      // 20 returns 20 after 19 frames.
      if (++suspended >= maxFrames) break;
      engine_.Frame(dt);
    }
    return suspended;
  }
  engine::Engine engine_;
};

TEST_F(EffectsTest, ProgressRoutinesEndOneStepAfterFullProgress) {
  std::vector<float> got;
  // The routine reads the time of the current frame, so one frame must pass first; otherwise its
  // first step would not be 0.25.
  engine_.Frame(0.25f);
  // Four steps report 0.25 to 1, each followed by a suspension; the fifth MoveNext ends the
  // routine without another callback.
  EXPECT_EQ(Run(LerpUtil::CoLinear(1, [&](float v) { got.push_back(v); }), 0.25f), 4);
  EXPECT_EQ(got, (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));

  got.clear();
  EXPECT_EQ(Run(LerpUtil::CoLinear(0, [&](float v) { got.push_back(v); }), 0.25f), 0);  // never yields
  EXPECT_EQ(got, std::vector<float>{1});

  got.clear();
  Run(LerpUtil::CoInCubic(0.5f, [&](float v) { got.push_back(v); }), 0.25f);
  // Half way, the expected value is 1 - 0.5³ = 0.875, so this curve starts fast and slows down.
  EXPECT_EQ(got, (std::vector<float>{0.875f, 1}));
  got.clear();
  Run(LerpUtil::CoOutQuint(0.5f, [&](float v) { got.push_back(v); }), 0.25f);
  // The fifth power gives 1 - 0.5⁵ = 0.96875 at the half.
  EXPECT_EQ(got, (std::vector<float>{0.96875f, 1}));
  EXPECT_EQ(Run(LerpUtil::CoOutBack(0.5f, nullptr), 0.25f), 2);  // no callback is fine
}

TEST_F(EffectsTest, OutBackPeaksNearOneTenthAboveAndEndsAtOne) {
  float best = 0, bestP = 0;
  // Samples in steps of 0.001, fine enough to place the peak within the 0.01 tolerance.
  for (int i = 0; i <= 1000; ++i) {
    float p = static_cast<float>(i) / 1000;
    if (LerpUtil::OutBack(p) > best) best = LerpUtil::OutBack(p), bestP = p;
  }
  EXPECT_NEAR(bestP, 0.58f, 0.01f);
  EXPECT_NEAR(best, 1.1f, 0.001f);
  // The end must be exactly 1 so that an effect settles on its target; the start may carry a
  // rounding error.
  EXPECT_EQ(LerpUtil::OutBack(1), 1.0f);
  EXPECT_NEAR(LerpUtil::OutBack(0), 0.0f, 1e-6f);
}

TEST_F(EffectsTest, UnscaledOutBackFinishesWhileTheGameClockIsStopped) {
  engine_.time().set_timeScale(0);
  engine_.Frame(0.25f);
  float last = -1;
  // The last argument selects unscaled time, so four frames of 0.25 s still fill the one second.
  EXPECT_EQ(Run(LerpUtil::CoOutBack(1, [&](float v) { last = v; }, true), 0.25f), 4);
  EXPECT_EQ(last, 1.0f);

  std::vector<float> linear;
  // On the stopped game clock progress stays at 0 and the routine would never finish, so the limit
  // of 20 ends the run.
  EXPECT_EQ(Run(LerpUtil::CoLinear(1, [&](float v) { linear.push_back(v); }), 0.25f, 20), 20);  // still running
  for (float v : linear) EXPECT_EQ(v, 0.0f);
}

// Red is the highest of the three bytes and blue the lowest: 0xFF8000 splits into 255, 128 and 0.
// Alpha is 1.
TEST(MiscUtilTest, MakeColorA1SplitsTheBytes) {
  engine::Color c = MiscUtil::MakeColorA1(0xFF8000);
  EXPECT_EQ(c, engine::Color(1, 128.0f / 255.0f, 0, 1));
  EXPECT_EQ(MiscUtil::MakeColorA1(0x0000FF), engine::Color(0, 0, 1, 1));
}

TEST_F(EffectsTest, GetAllChildrenWalksDepthFirstInPreOrder) {
  auto* root = Make("root");
  std::vector<std::string> names;
  for (auto* t : TransformExtensions::GetAllChildren(root->transform())) names.push_back(t->gameObject()->name());
  EXPECT_TRUE(names.empty());

  auto* a = Make("a", root);
  Make("a1", a);
  auto* a2 = Make("x", a);
  // One "x" sits inside another, so the filtered walk must go on below a match to find both.
  Make("x", a2);
  Make("b", root);
  for (auto* t : TransformExtensions::GetAllChildren(root->transform())) names.push_back(t->gameObject()->name());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "a1", "x", "x", "b"}));

  int xs = 0;
  for (auto* t : TransformExtensions::GetAllChildren(root->transform(), "x")) xs += t->gameObject()->name() == "x";
  EXPECT_EQ(xs, 2);
  // Lazy: taking only the first element walks no further.
  auto range = TransformExtensions::GetAllChildren(root->transform());
  EXPECT_EQ((*range.begin())->gameObject()->name(), "a");
}

TEST_F(EffectsTest, TransformSettersReplaceOnlyTheNamedParts) {
  auto* parent = Make("p");
  // The parent's offset of 10 makes world and local x differ, so a setter that mixed up the two
  // spaces would fail: world x 2 is local x -8.
  parent->transform()->set_position({10, 0, 0});
  auto* t = Make("t", parent)->transform();
  TransformExtension::SetPosition(t, 1, 2, 3);
  TransformExtension::SetPositionY(t, 5);
  EXPECT_EQ(t->position(), Vector3(1, 5, 3));
  TransformExtension::AddPositionXY(t, 1, 1);
  EXPECT_EQ(t->position(), Vector3(2, 6, 3));
  EXPECT_EQ(t->localPosition(), Vector3(-8, 6, 3));
  TransformExtension::SetLocalPositionXZ(t, 0, 0);
  EXPECT_EQ(t->localPosition(), Vector3(0, 6, 0));
  TransformExtension::AddLocalPositionZ(t, 2);
  EXPECT_EQ(t->localPosition(), Vector3(0, 6, 2));
  TransformExtension::SetLocalScale(t, 1, 2, 3);
  TransformExtension::SetLocalScaleXY(t, 4);
  EXPECT_EQ(t->localScale(), Vector3(4, 4, 3));
  TransformExtension::SetLocalScaleZ(t, 7);
  EXPECT_EQ(t->localScale(), Vector3(4, 4, 7));
  TransformExtension::SetRotationEuler(t, 10, 20, 30);
  TransformExtension::SetRotationEulerY(t, 50);
  // The angles pass through a quaternion and back, hence the tolerance. An x of 10 is far from the
  // 90-degree pole, where Euler angles stop being unique.
  Vector3 e = t->eulerAngles();
  EXPECT_NEAR(e.x, 10, 1e-3f);
  EXPECT_NEAR(e.y, 50, 1e-3f);
  EXPECT_NEAR(e.z, 30, 1e-3f);
}

TEST_F(EffectsTest, DestroyAllChildAndChangeLayerWithChildren) {
  auto* root = Make("root");
  auto* a = Make("a", root);
  Make("a1", a);
  Make("b", root);
  Tessel::HyperCasual::Util::ChangeLayerWithChildren(root, 5);
  for (auto* t : TransformExtensions::GetAllChildren(root->transform())) EXPECT_EQ(t->gameObject()->layer(), 5);
  EXPECT_EQ(root->layer(), 5);

  TransformExtension::DestroyAllChild(root->transform());
  // Still two direct children, as destruction is deferred; "a1" belongs to "a" and is not counted.
  EXPECT_EQ(root->transform()->childCount(), 2);  // at the end of the frame
  engine_.Frame(0.02f);
  EXPECT_EQ(root->transform()->childCount(), 0);
  EXPECT_TRUE(root->alive());
}

// Stands in for a material. The transparent comparator lets find take a string_view without
// building a string, and a colour that was never set reads as black.
struct FakeMaterial {
  std::map<std::string, engine::Color, std::less<>> colors;
  engine::Color GetColor(std::string_view name) const {
    auto it = colors.find(name);
    return it == colors.end() ? engine::Color::black() : it->second;
  }
  void SetColor(std::string_view name, engine::Color c) { colors[std::string(name)] = c; }
};

// Offers the colour getter and setter that the alpha helpers call; its four distinct channels
// reveal a change to the wrong one.
struct FakeGraphic {
  engine::Color c{0.2f, 0.4f, 0.6f, 1};
  engine::Color color() const { return c; }
  void set_color(engine::Color v) { c = v; }
};

TEST_F(EffectsTest, TweenBookkeepingAndEmissionTween) {
  FakeMaterial m;
  TweenUtils::SetEmmisionColor(&m, engine::Color(0, 0, 0, 1));
  engine::Tween tw = Tessel::HyperCasual::Util::DOEmmison(&m, engine::Color(1, 0.5f, 0, 1), 0.5f);
  tw.SetEase(engine::Ease::Linear);
  // Half of the 0.5 s has passed, so a linear tween stands midway: red 0.5, green 0.25.
  engine_.Frame(0.25f);
  EXPECT_EQ(TweenUtils::GetEmmisionColor(&m), engine::Color(0.5f, 0.25f, 0, 1));
  EXPECT_EQ(m.colors.count("_EmissionColor"), 1u);
  TweenUtils::Kill(tw);
  EXPECT_FALSE(tw.IsActive());
  engine_.Frame(0.25f);
  EXPECT_EQ(TweenUtils::GetEmmisionColor(&m), engine::Color(0.5f, 0.25f, 0, 1));  // stopped where it was

  engine::Sequence seq = engine::Tweens::NewSequence();
  // A second handle to the same sequence, kept because KillAndNew replaces the one it is given.
  engine::Sequence old = seq;
  engine::Sequence fresh = Tessel::HyperCasual::Util::KillAndNew(seq);
  EXPECT_FALSE(old.IsActive());
  EXPECT_TRUE(fresh.IsActive());
  // The new sequence is both returned and stored in the argument, so killing either handle ends
  // it.
  EXPECT_EQ(seq, fresh);
  TweenUtils::Kill(seq);
  EXPECT_FALSE(fresh.IsActive());

  FakeGraphic g;
  Tessel::HyperCasual::Util::SetAlpha(&g, 0.5f);
  EXPECT_EQ(g.c, engine::Color(0.2f, 0.4f, 0.6f, 0.5f));
  ImageExt::SetAlpha(&g, 0);
  EXPECT_EQ(g.c.a, 0);
  EXPECT_EQ(g.c.b, 0.6f);
}

}  // namespace
