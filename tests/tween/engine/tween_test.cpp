/*
 * Drives the tween system through real engine frames and checks positions, callbacks and handle
 * states after each step. A test starts tweens through the factory functions, advances the clock
 * by fixed frame times and reads the target back; the tweens themselves are updated inside the
 * engine's frame. The fixture gives each test its own engine and one target object. Easing curves
 * are tested apart, as plain functions. The last test also counts heap allocations to show that
 * finished tweens are reused.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/tween/tweens.h"

#include "tests/common/allocation_counter.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Tween;
using engine::Tweens;
using engine::Vector2;
using engine::Vector3;

constexpr float kDt = 0.125f;  // exact in binary, so sums of frame times are exact

class TweenTest : public ::testing::Test {
 protected:
  // The target is created by the scene, so the fixture keeps plain pointers and does not delete
  // them.
  TweenTest() : engine_(Options()) {
    object_ = engine_.scene().CreateGameObject("Target");
    t_ = object_->transform();
  }
  static engine::EngineOptions Options() {
    engine::EngineOptions o;
    o.seeded = true;
    return o;
  }
  void Frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) engine_.Frame(dt);
  }
  float X() const { return t_->position().x; }

  // Declared before the two pointers below, which are filled from its scene in the constructor
  // body.
  engine::Engine engine_;
  engine::GameObject* object_;
  engine::Transform* t_;
};

struct EaseCase {
  Ease ease;
  float mid;  // value at t = 0.5
};

TEST(EasingTest, EndPointsAndMidValues) {
  // Default matches OutQuad at the half. The back curves leave the 0 to 1 range by about 0.088,
  // and InCirc gives 1 - sqrt(0.75) = 0.134.
  const EaseCase cases[] = {
      {Ease::Linear, 0.5f},        {Ease::Default, 0.75f},     {Ease::InQuad, 0.25f},
      {Ease::OutQuad, 0.75f},      {Ease::InOutQuad, 0.5f},    {Ease::InCubic, 0.125f},
      {Ease::OutCubic, 0.875f},    {Ease::OutQuint, 0.96875f}, {Ease::InBack, -0.0876975f},
      {Ease::OutBack, 1.0876975f}, {Ease::InCirc, 0.1339746f}, {Ease::OutBounce, 0.765625f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_NEAR(engine::EaseValue(c.ease, 0), 0, 1e-6f);
    EXPECT_NEAR(engine::EaseValue(c.ease, 1), 1, 1e-6f);
    EXPECT_NEAR(engine::EaseValue(c.ease, 0.5f), c.mid, 1e-5f);
  }
  // In-out quad is symmetric about the middle; out-bounce touches 1 at its first bounce.
  EXPECT_NEAR(engine::EaseValue(Ease::InOutQuad, 0.25f), 0.125f, 1e-6f);
  EXPECT_NEAR(engine::EaseValue(Ease::InOutQuad, 0.75f), 0.875f, 1e-6f);
  EXPECT_NEAR(engine::EaseValue(Ease::OutBounce, 1 / 2.75f), 1, 1e-5f);
}

TEST_F(TweenTest, MoveAdvancesWithScaledFrameTimeAndCompletesOnce) {
  int completes = 0, updates = 0;
  // 8 units in 1 s at 0.125 s a frame make 1 unit per frame, so x equals the number of frames run.
  Tween tw = Tweens::Move(t_, {8, 0, 0}, 1).SetEase(Ease::Linear);
  tw.OnComplete([&] { ++completes; }).OnUpdate([&] { ++updates; });
  EXPECT_EQ(X(), 0);  // nothing happens before the first frame
  Frames(1);
  EXPECT_FLOAT_EQ(X(), 1);
  Frames(6);
  EXPECT_FLOAT_EQ(X(), 7);
  EXPECT_TRUE(tw.IsPlaying());
  Frames(1);
  EXPECT_FLOAT_EQ(X(), 8);
  EXPECT_FALSE(tw.IsActive());
  Frames(3);
  EXPECT_EQ(completes, 1);
  // Eight frames, eight updates: the completing frame counts, the three idle ones after it do not.
  EXPECT_EQ(updates, 8);
}

TEST_F(TweenTest, UnscaledTweenRunsWhileTheGameClockIsStopped) {
  engine::Transform* other = engine_.scene().CreateGameObject("Other")->transform();
  Tween scaled = Tweens::MoveX(t_, 4, 0.5f).SetEase(Ease::Linear);
  // SetUpdate(true) puts this tween on unscaled time; the other stays on the game clock.
  Tween unscaled = Tweens::MoveX(other, 4, 0.5f).SetEase(Ease::Linear).SetUpdate(true);
  // With the scale at 0 the first tween stays alive at its start, while the unscaled one finishes
  // after 4 x 0.125 s.
  engine_.time().set_timeScale(0);
  Frames(2);
  EXPECT_FLOAT_EQ(other->position().x, 2);
  EXPECT_FLOAT_EQ(X(), 0);
  Frames(2);
  EXPECT_FALSE(unscaled.IsActive());
  EXPECT_TRUE(scaled.IsActive());
  engine_.time().set_timeScale(0.5f);
  Frames(4);
  EXPECT_FLOAT_EQ(X(), 2);  // half speed: 4 frames of 0.0625 s
}

struct LoopCase {
  LoopType type;
  float atFrame[8];  // x after each frame of 0.125 s; 2 loops of 0.5 s from 0 to 4
};

TEST_F(TweenTest, LoopModes) {
  const LoopCase cases[] = {
      {LoopType::Yoyo, {1, 2, 3, 4, 3, 2, 1, 0}},
      {LoopType::Restart, {1, 2, 3, 4, 1, 2, 3, 4}},
      {LoopType::Incremental, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    // The previous case leaves x somewhere else, and a tween starts from where its target stands.
    t_->set_position({0, 0, 0});
    Tween tw = Tweens::MoveX(t_, 4, 0.5f).SetEase(Ease::Linear).SetLoops(2, c.type);
    for (int f = 0; f < 8; ++f) {
      Frames(1);
      EXPECT_NEAR(X(), c.atFrame[f], 1e-5f) << "frame " << f;
    }
    EXPECT_FALSE(tw.IsActive());
    EXPECT_EQ(tw.CompletedLoops(), 0);  // inactive handles read zero
  }
}

TEST_F(TweenTest, EndlessLoopKillAndComplete) {
  int completes = 0;
  // A loop count of -1 repeats without end, so only Kill or Complete can stop this tween.
  Tween tw = Tweens::MoveX(t_, 4, 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
  tw.OnComplete([&] { ++completes; });
  Frames(21);  // 2.625 s: loop 5 (backwards), 0.125 s in
  EXPECT_TRUE(tw.IsPlaying());
  // Five loops take 2.5 s. Loop index 5 is odd and runs from 4 back to 0, so 0.125 s into it x is
  // 3.
  EXPECT_EQ(tw.CompletedLoops(), 5);
  EXPECT_NEAR(X(), 3, 1e-5f);
  tw.Kill();
  EXPECT_FALSE(tw.IsActive());
  Frames(2);
  EXPECT_NEAR(X(), 3, 1e-5f);  // killed where it stood
  // Kill drops the tween without its completion callback; Complete, below, jumps to the end value
  // and fires it once, even for an endless loop.
  EXPECT_EQ(completes, 0);

  Tween second = Tweens::MoveX(t_, 10, 1).SetEase(Ease::Linear).SetLoops(-1);
  second.OnComplete([&] { ++completes; });
  Frames(2);
  second.Complete();
  EXPECT_FLOAT_EQ(X(), 10);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(second.IsActive());
  second.Complete();  // a stale handle does nothing
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, DelayRelativeAndPause) {
  t_->set_position({1, 0, 0});
  Tween tw = Tweens::Move(t_, {2, 0, 0}, 0.5f).SetEase(Ease::Linear).SetRelative().SetDelay(0.25f);
  Frames(2);
  EXPECT_FLOAT_EQ(X(), 1);  // still in its delay
  Frames(1);
  // The delay used up the first two frames. One frame is a quarter of 0.5 s, so x is 1 + 2 x 0.25.
  EXPECT_FLOAT_EQ(X(), 1.5f);
  tw.Pause();
  Frames(3);
  EXPECT_FLOAT_EQ(X(), 1.5f);
  EXPECT_TRUE(tw.IsActive());
  EXPECT_FALSE(tw.IsPlaying());
  tw.Play();
  // The pause froze the tween's time, so the remaining 0.375 s still take three frames.
  Frames(3);
  EXPECT_FLOAT_EQ(X(), 3);  // start 1 plus the offset 2
  EXPECT_FALSE(tw.IsActive());
}

TEST_F(TweenTest, DelayRemainderCountsInTheFirstFrame) {
  // The delay ends halfway through the first frame. The other 0.0625 s count as movement: 8 x
  // 0.0625 = 0.5.
  Tweens::MoveX(t_, 8, 1).SetEase(Ease::Linear).SetDelay(0.0625f);
  Frames(1);
  EXPECT_FLOAT_EQ(X(), 0.5f);
}

TEST_F(TweenTest, SequencePlaysMembersInOrderWithJoinIntervalAndCallbacks) {
  engine::Transform* other = engine_.scene().CreateGameObject("Other")->transform();
  std::vector<std::string> events;
  // The timeline is: both moves from 0, the interval from 0.5 to 0.75 s, the callback at 0.75 s,
  // and the move back until 1.25 s.
  engine::Sequence seq = Tweens::NewSequence();
  seq.Append(Tweens::MoveX(t_, 4, 0.5f).SetEase(Ease::Linear).OnComplete([&] { events.push_back("a"); }));
  // Join starts together with the member appended last, so this shorter move does not lengthen the
  // sequence.
  seq.Join(Tweens::MoveY(other, 2, 0.25f).SetEase(Ease::Linear));
  seq.AppendInterval(0.25f);
  seq.AppendCallback([&] { events.push_back("cb"); });
  seq.Append(Tweens::MoveX(t_, 0, 0.5f).SetEase(Ease::Linear));
  seq.OnComplete([&] { events.push_back("done"); });
  EXPECT_FLOAT_EQ(seq.Duration(), 1.25f);
  EXPECT_EQ(engine::TweenManager::Current().activeCount(), 1);  // members play under the sequence

  Frames(2);
  EXPECT_FLOAT_EQ(X(), 2);
  EXPECT_FLOAT_EQ(other->position().y, 2);  // joined: ran beside the first move
  Frames(2);
  EXPECT_FLOAT_EQ(X(), 4);
  EXPECT_EQ(events, std::vector<std::string>{"a"});
  Frames(2);  // interval: nothing moves; the callback fires at 0.75 s
  EXPECT_FLOAT_EQ(X(), 4);
  EXPECT_EQ(events, (std::vector<std::string>{"a", "cb"}));
  Frames(2);
  EXPECT_FLOAT_EQ(X(), 2);
  Frames(2);
  EXPECT_FLOAT_EQ(X(), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"a", "cb", "done"}));
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, SequenceRestartLoopRewindsMembers) {
  engine::Sequence seq = Tweens::NewSequence();
  seq.Append(Tweens::MoveX(t_, 2, 0.25f).SetEase(Ease::Linear));
  seq.Append(Tweens::MoveX(t_, 6, 0.25f).SetEase(Ease::Linear));
  // No loop type is given, and the checks below expect a restart.
  seq.SetLoops(2);
  Frames(4);
  EXPECT_FLOAT_EQ(X(), 6);
  Frames(1);  // second loop, 0.125 s in: back on the first member
  // The first member must run from its original start of 0. Had it read its start again at 6, it
  // would stand at 4 here.
  EXPECT_FLOAT_EQ(X(), 1);
  Frames(3);
  EXPECT_FLOAT_EQ(X(), 6);
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, YoyoSequencePlaysItsMembersBackwardsWithoutRefiringCallbacks) {
  int calls = 0, completes = 0;
  engine::Sequence seq = Tweens::NewSequence();
  // This member's completion fires on the forward pass only, whereas the sequence's own callback
  // fires again when playback crosses its point backwards.
  seq.Append(Tweens::MoveX(t_, 2, 0.25f).SetEase(Ease::Linear).OnComplete([&] { ++completes; }));
  seq.AppendCallback([&] { ++calls; });
  seq.Append(Tweens::MoveX(t_, 4, 0.25f).SetEase(Ease::Linear));
  seq.SetLoops(2, LoopType::Yoyo);
  const float expected[] = {1, 2, 3, 4, 3, 2, 1, 0};
  for (int f = 0; f < 8; ++f) {
    Frames(1);
    EXPECT_NEAR(X(), expected[f], 1e-5f) << "frame " << f;
  }
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(calls, 2);  // once each way over its point
}

TEST_F(TweenTest, KillingASequenceStopsItsMembersAndInsertPlacesAtATime) {
  engine::Sequence seq = Tweens::NewSequence();
  // Starts at 0.25 s, so after three frames (0.375 s) the move is 0.125 s in, a quarter of the way
  // to 4.
  seq.Insert(0.25f, Tweens::MoveX(t_, 4, 0.5f).SetEase(Ease::Linear));
  Frames(3);
  EXPECT_FLOAT_EQ(X(), 1);
  seq.Kill();
  Frames(4);
  EXPECT_FLOAT_EQ(X(), 1);
}

TEST_F(TweenTest, DestroyedTargetEndsTheTweenQuietly) {
  Tween tw = Tweens::MoveX(t_, 4, 1);
  Frames(1);
  // Destroys the object t_ points into, so nothing below may read X().
  engine_.scene().Destroy(object_);
  Frames(2);  // gone at the end of the first frame; noticed at the next update
  EXPECT_FALSE(tw.IsActive());
  // One more update after the tween has ended must pass without touching the target that is gone.
  Frames(1);
}

TEST_F(TweenTest, WaitForCompletionHoldsARoutineUntilTheEnd) {
  Tween tw = Tweens::MoveX(t_, 1, 0.25f);
  // The routine is stepped by hand here, next to the instruction form, so both ways of waiting are
  // checked at the same moments.
  engine::Routine wait = tw.WaitForCompletion();
  auto instruction = tw.WaitForCompletionInstruction();
  EXPECT_TRUE(wait.MoveNext());
  EXPECT_TRUE(instruction->KeepWaiting());
  Frames(1);
  EXPECT_TRUE(wait.MoveNext());
  Frames(1);
  EXPECT_FALSE(wait.MoveNext());
  EXPECT_FALSE(instruction->KeepWaiting());
  // A killed tween releases its waiters too.
  Tween other = Tweens::MoveX(t_, 1, 5);
  // The waiter exists before the kill; otherwise the release of a routine already waiting would
  // not be tested.
  engine::Routine wait2 = other.WaitForCompletion();
  other.Kill();
  EXPECT_FALSE(wait2.MoveNext());
}

TEST_F(TweenTest, RotateTakesTheShorterWayRound) {
  t_->set_rotation(engine::Quaternion::Euler(0, 350, 0));
  // The short way from 350 to 10 is 20 degrees forward, so halfway is 360. The long way round
  // would stand at 180.
  Tweens::Rotate(t_, {0, 10, 0}, 1).SetEase(Ease::Linear);
  Frames(4);
  float y = t_->eulerAngles().y;
  // The same rotation may read as about 0 or about 360, so both are accepted.
  EXPECT_TRUE(std::abs(y) < 0.01f || std::abs(y - 360) < 0.01f) << y;
}

TEST_F(TweenTest, PathMovesAtAnEvenSpeedAndPunchReturnsToStart) {
  // The target's own position, the origin, is the first point, so the path is 2 units long and
  // half the time reaches the corner at (1, 0, 0).
  Tweens::Path(t_, {{1, 0, 0}, {1, 1, 0}}, 1).SetEase(Ease::Linear);
  Frames(4);
  EXPECT_NEAR(t_->position().x, 1, 1e-5f);
  EXPECT_NEAR(t_->position().y, 0, 1e-5f);
  Frames(2);
  EXPECT_NEAR(t_->position().y, 0.5f, 1e-5f);
  Frames(2);
  EXPECT_NEAR(t_->position().y, 1, 1e-5f);

  engine::Transform* other = engine_.scene().CreateGameObject("Other")->transform();
  other->set_localScale({1, 1, 1});
  // Overshoots the scale and swings back. Half-length frames sample the first 0.25 s closely
  // enough to catch the peak, and the last four frames end it exactly on the start scale.
  Tweens::PunchScale(other, {0.5f, 0.5f, 0.5f}, 0.5f, 3);
  float maxScale = 0;
  for (int i = 0; i < 4; ++i) {
    Frames(1, 0.0625f);
    maxScale = std::max(maxScale, other->localScale().x);
  }
  EXPECT_GT(maxScale, 1.1f);
  Frames(4, 0.0625f);
  EXPECT_FLOAT_EQ(other->localScale().x, 1);
}

// The anchored-position tweens need just this getter and setter, so no real UI object is required.
struct FakeRect {
  Vector2 pos{3, 5};
  Vector2 anchoredPosition() const { return pos; }
  void set_anchoredPosition(Vector2 v) { pos = v; }
};
struct FakeColor {
  float r = 1, g = 0.5f, b = 0.25f, a = 1;
};
// Fading reads the colour, changes alpha and writes it back, so the other channels must survive
// the trip.
struct FakeGraphic {
  FakeColor c;
  FakeColor color() const { return c; }
  void set_color(FakeColor v) { c = v; }
};

TEST_F(TweenTest, AnchoredPositionAndFadeTargets) {
  FakeRect rect;
  FakeGraphic graphic;
  Tweens::AnchorPosY(&rect, -15, 0.25f).SetEase(Ease::Linear);
  Tweens::Fade(&graphic, 0, 0.25f).SetEase(Ease::Linear);
  Frames(1);
  EXPECT_FLOAT_EQ(rect.pos.x, 3);
  // Halfway from 5 to -15 is -5; x keeps its 3 because only y is animated.
  EXPECT_FLOAT_EQ(rect.pos.y, -5);
  EXPECT_FLOAT_EQ(graphic.c.a, 0.5f);
  EXPECT_FLOAT_EQ(graphic.c.g, 0.5f);
  Frames(1);
  EXPECT_FLOAT_EQ(rect.pos.y, -15);
  EXPECT_FLOAT_EQ(graphic.c.a, 0);
  // Killing by target.
  Tweens::AnchorPos(&rect, {0, 0}, 1);
  Frames(1);
  // Returns the number of tweens killed. The two earlier ones have already completed, so just this
  // one is left.
  EXPECT_EQ(Tweens::Kill(&rect), 1);
  EXPECT_EQ(engine::TweenManager::Current().activeCount(), 0);
}

TEST_F(TweenTest, SteadyStateTweeningReusesPooledTweensWithoutAllocating) {
  std::vector<engine::Transform*> targets;
  for (int i = 0; i < 8; ++i) targets.push_back(engine_.scene().CreateGameObject("T")->transform());
  auto startAll = [&] {
    for (auto* t : targets) Tweens::MoveX(t, 5, 0.25f);
  };
  // The warm-up round lets the pool grow to eight tweens; the three frames outlast their 0.25 s.
  startAll();
  Frames(3);
  int pool = engine::TweenManager::Current().poolSize();
  for (int round = 0; round < 5; ++round) {
    startAll();
    // Counting begins after the tweens have been started, so the figure covers the three frames
    // that update and finish them.
    g_allocations = 0;
    g_counting = true;
    engine_.Frame(kDt);
    engine_.Frame(kDt);
    engine_.Frame(kDt);
    // Switched off before the check, whose own message could allocate.
    g_counting = false;
    EXPECT_EQ(g_allocations, 0) << "round " << round;
  }
  // Five rounds of eight tweens were served without enlarging the pool, so finished tweens do
  // return to it.
  EXPECT_EQ(engine::TweenManager::Current().poolSize(), pool);
}

}  // namespace
