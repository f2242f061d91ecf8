// The engine's pause: a paused frame moves no clock and runs no callback, routine or destruction,
// and a paused run, once resumed, is where an unpaused run of the same frames is.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/waits.h"

using namespace engine;

namespace {

struct Ticker : ComponentBase<Ticker> {
  int fixed = 0, updates = 0, lates = 0, routineSteps = 0, realtimeWaitsDone = 0;
  long pauseAtFrame = -1;  // asks for the pause from inside this frame's update
  void Start() override {
    StartCoroutine(CoCount());
    StartCoroutine(CoRealtime());
  }
  void FixedUpdate() override { ++fixed; }
  void Update() override {
    ++updates;
    if (engine().time().frameCount() == pauseAtFrame) engine().SetPaused(true);
  }
  void LateUpdate() override { ++lates; }
  Routine CoCount() {
    for (;;) {
      ++routineSteps;
      co_yield nullptr;
    }
  }
  // Unscaled timers stop too: a real-time wait of 0.5 s finishes after 0.5 s of unpaused frames.
  Routine CoRealtime() {
    for (;;) {
      co_yield std::make_shared<WaitForSecondsRealtime>(0.5f);
      ++realtimeWaitsDone;
    }
  }
};

struct Snapshot {
  double time, fixedTime, unscaledTime;
  long frames;
  int fixed, updates, lates, routineSteps, realtimeWaitsDone;
  float timeScale;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(Engine& e, const Ticker& t) {
  Time& c = e.time();
  return {c.timeAsDouble(), c.fixedTime(), c.unscaledTime(), c.frameCount(), t.fixed, t.updates, t.lates,
          t.routineSteps, t.realtimeWaitsDone, c.timeScale()};
}

TEST(Pause, StopsTheWholeFrameAndResumesExactly) {
  // A odd frame time and a time scale of its own, which the pause must leave alone.
  constexpr float kDt = 1.0f / 55.0f;
  Engine paused, control;
  int eventHooks = 0, renderHooks = 0;
  paused.AddHook(FramePhase::Events, [&] { ++eventHooks; });
  paused.AddHook(FramePhase::Render, [&] { ++renderHooks; });
  auto* a = paused.scene().CreateGameObject("a")->AddComponent<Ticker>();
  auto* b = control.scene().CreateGameObject("b")->AddComponent<Ticker>();
  Ref<GameObject> doomed = paused.scene().CreateGameObject("doomed");
  for (Engine* e : {&paused, &control}) e->time().set_timeScale(0.7f);
  a->pauseAtFrame = 40;

  for (int i = 0; i < 40; ++i) paused.Frame(kDt);
  // The pause asked for inside frame 40 lets that frame finish: its late update ran.
  EXPECT_TRUE(paused.time().pauseAsked());
  EXPECT_FALSE(paused.paused());
  EXPECT_EQ(a->lates, 40);

  const Snapshot held = Take(paused, *a);
  const int hooksBefore = eventHooks;
  paused.scene().Destroy(doomed.get());
  for (int i = 0; i < 200; ++i) {
    paused.Frame(kDt);
    ASSERT_TRUE(paused.paused());
    ASSERT_EQ(Take(paused, *a), held) << "paused frame " << i;
    ASSERT_EQ(paused.time().deltaTime(), 0.0f);
    ASSERT_EQ(paused.time().unscaledDeltaTime(), 0.0f);
    ASSERT_FLOAT_EQ(paused.time().frameInterval(), kDt);
  }
  // Input and drawing go on while paused; end-of-frame destruction waits.
  EXPECT_EQ(eventHooks - hooksBefore, 200);
  EXPECT_EQ(renderHooks, eventHooks);
  EXPECT_TRUE(doomed);

  paused.SetPaused(false);
  for (int i = 0; i < 60; ++i) paused.Frame(kDt);
  for (int i = 0; i < 100; ++i) control.Frame(kDt);
  EXPECT_EQ(Take(paused, *a), Take(control, *b));
  EXPECT_GT(a->realtimeWaitsDone, 2);  // the waits did run, in step with the control's
  EXPECT_FALSE(doomed);
}

}  // namespace
