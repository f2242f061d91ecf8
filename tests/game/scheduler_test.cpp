// The game scheduler and the library scheduler: what a step runs, and how waits count frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/waits.h"
#include "game/flow/manual_coroutine.h"
#include "game/flow/tessel/manual_coroutine.h"

using engine::Routine;

namespace {

// Steps two coroutine schedulers by hand and compares the order in which their routines push
// entries into trace. A routine yields nullptr to give up the rest of a step, or another Routine
// to run it as a child. Constructing a scheduler with a routine already runs its first part, so
// trace has entries before the first MoveNext, which returns false once nothing is left to run.
// The Engine supplies the clock that the waits read.
class SchedulerTest : public ::testing::Test {
 protected:
  engine::Engine engine;
  std::vector<std::string> trace;

  Routine CoChildNoSuspend() {
    trace.push_back("child");
    co_return;
  }
  Routine CoParent() {
    trace.push_back("parent-1");
    co_yield CoChildNoSuspend();
    trace.push_back("parent-2");
    co_yield nullptr;
    trace.push_back("parent-3");
  }
  Routine CoYieldsObject() {
    trace.push_back("a");
    co_yield std::make_shared<engine::YieldInstruction>();
    trace.push_back("b");
    co_yield nullptr;
  }
  // Gives one entry per advance and then an end entry: ("y", 3) leaves y0, y1, y2 and y-end over
  // four advances. With 0 frames it never suspends and ends in its first advance.
  Routine CoTrace(std::string name, int frames) {
    for (int i = 0; i < frames; ++i) {
      trace.push_back(name + std::to_string(i));
      co_yield nullptr;
    }
    trace.push_back(name + "-end");
  }
};

TEST_F(SchedulerTest, ChildThatEndsAtOnceRunsWithParentInOneStep) {
  ManualCoroutine co(CoParent());  // the first part runs in the constructor
  EXPECT_EQ(trace, (std::vector<std::string>{"parent-1", "child", "parent-2"}));
  EXPECT_FALSE(co.MoveNext());
  EXPECT_EQ(trace.back(), "parent-3");
  EXPECT_FALSE(co.MoveNext()) << "a finished scheduler stays finished";
}

TEST_F(SchedulerTest, NonRoutineValueIsSkippedByGameSchedulerButCostsAStepInLibrary) {
  // The game scheduler passes over the yielded object within the same step, so b follows a during
  // construction. The library scheduler stops at the object and needs another step.
  ManualCoroutine game(CoYieldsObject());
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "b"}));
  trace.clear();
  Tessel::ManualCoroutine library(CoYieldsObject());
  EXPECT_EQ(trace, (std::vector<std::string>{"a"}));
  library.MoveNext();
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "b"}));
}

TEST_F(SchedulerTest, EmptySchedulerReportsFinished) {
  // The braces matter: with parentheses alone this would declare a function instead of an object.
  ManualCoroutine co{Routine()};
  EXPECT_FALSE(co.MoveNext());
  Tessel::ManualCoroutine idle;
  EXPECT_TRUE(idle.Idle());
  EXPECT_EQ(idle.ExecutingTypeName(), "[None]");
  EXPECT_FALSE(idle.MoveNext());
}

// Counts the advances a wait suspends for at a constant frame delta and time scale.
int SuspensionsOf(engine::Engine& engine, Routine wait, float delta, float scale) {
  engine.time().set_timeScale(scale);
  int suspended = 0;
  for (int i = 0; i < 1000; ++i) {
    // The clock moves before each advance, so the wait sees a fresh delta every time. The advance
    // that finishes the wait is not counted, and -1 means it was still waiting after 1000.
    engine.time().BeginFrame(delta);
    if (!wait.MoveNext()) return suspended;
    ++suspended;
  }
  return -1;
}

TEST_F(SchedulerTest, CoWaitCountsFramesUntilTheSumExceedsTheDuration) {
  struct Case {
    float duration, delta, scale;
    bool unscaled;
    int suspensions;
  };
  // These deltas are exact in binary, so a sum can really equal the duration and test the strict
  // comparison. With a delta such as 0.1, rounding would decide.
  const Case cases[] = {
      {0, 0.25f, 1, false, 1},      // one frame
      {1, 0.25f, 1, false, 5},      // 1.0 is not greater than 1: a fifth delta is added
      {1, 0.25f, 0.25f, false, 17},  // scaled deltas of 0.0625: sixteen sum to exactly 1
      {1, 0.25f, 0.25f, true, 5},    // unscaled ignores the time scale
      {1, 0.25f, 0, true, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SuspensionsOf(engine, ManualCoroutine::CoWait(c.duration, c.unscaled), c.delta, c.scale), c.suspensions)
        << "duration " << c.duration << " scale " << c.scale << " unscaled " << c.unscaled;
  EXPECT_EQ(SuspensionsOf(engine, ManualCoroutine::CoWait(1), 0.25f, 0), -1) << "scaled wait at time scale 0 never ends";
}

TEST_F(SchedulerTest, CoWaitAllRunsSideBySideUntilAllEnd) {
  std::vector<Routine> list;
  list.push_back(CoTrace("x", 1));
  list.push_back(CoTrace("y", 3));
  ManualCoroutine co(ManualCoroutine::CoWaitAll(std::move(list)));
  // Wrapped routines run twice in the first step: at wrapping and in the first pass.
  EXPECT_EQ(trace, (std::vector<std::string>{"x0", "y0", "x-end", "y1"}));
  // x has ended, but y still suspends after y2, so the group is not finished until the step that
  // gives y-end.
  EXPECT_TRUE(co.MoveNext());
  EXPECT_EQ(trace.back(), "y2");
  EXPECT_FALSE(co.MoveNext());
  EXPECT_EQ(trace.back(), "y-end");

  ManualCoroutine empty(ManualCoroutine::CoWaitAll(std::vector<Routine>{}));
  EXPECT_FALSE(empty.MoveNext());
}

TEST_F(SchedulerTest, CoWaitAllOverSchedulersAdvancesEveryOneEachStep) {
  ManualCoroutine shortOne(CoTrace("s", 1));
  ManualCoroutine longOne(CoTrace("l", 3));
  trace.clear();
  // The group gets plain pointers, so both schedulers must outlive it. Their constructors already
  // ran s0 and l0, cleared above, and its first pass therefore gives s-end and l1.
  ManualCoroutine co(ManualCoroutine::CoWaitAll(std::vector<ManualCoroutine*>{&shortOne, &longOne}));
  EXPECT_EQ(trace, (std::vector<std::string>{"s-end", "l1"}));
  co.MoveNext();
  co.MoveNext();
  EXPECT_EQ(trace.back(), "l-end");
  EXPECT_FALSE(co.MoveNext());
}

Routine CoFailsAfterOneFrame() {
  // Suspending first lets the constructor succeed, so the error comes out of MoveNext.
  co_yield nullptr;
  throw std::runtime_error("routine failed");
}

TEST_F(SchedulerTest, ErrorLeavesTheStepAndTheParentGoesOnNextStep) {
  // The routine reaches this through the closure, so the lambda is kept in a named variable that
  // outlives the scheduler running it.
  auto parent = [this]() -> Routine {
    co_yield CoFailsAfterOneFrame();
    trace.push_back("parent resumed");
  };
  ManualCoroutine co(parent());
  EXPECT_THROW(co.MoveNext(), std::runtime_error);
  // The failed child is dropped, and the parent resumes after its co_yield and runs to its end.
  EXPECT_FALSE(co.MoveNext());
  EXPECT_EQ(trace, (std::vector<std::string>{"parent resumed"}));
}

TEST_F(SchedulerTest, SetNextRunsOnlyAtNextStepAndLaterRequestReplacesQueued) {
  Tessel::ManualCoroutine idle;
  idle.SetNext(CoTrace("n", 0));
  EXPECT_TRUE(trace.empty());
  EXPECT_FALSE(idle.MoveNext());
  EXPECT_EQ(trace, (std::vector<std::string>{"n-end"}));

  trace.clear();
  Tessel::ManualCoroutine busy(CoTrace("b", 1));
  busy.SetNext(CoTrace("first", 0));
  busy.SetNext(CoTrace("second", 0));
  // b ends and the queued routine starts and ends within this same step, so nothing remains. The
  // routine named first was replaced and never runs.
  EXPECT_FALSE(busy.MoveNext());
  EXPECT_EQ(trace, (std::vector<std::string>{"b0", "b-end", "second-end"}));
}

TEST_F(SchedulerTest, LibraryWaitHoldsUntilItsClockPasses) {
  auto co = [this]() -> Routine {
    co_yield std::make_shared<Tessel::ManualCoroutine::Wait>(0.5f);
    trace.push_back("after scaled");
    co_yield std::make_shared<Tessel::ManualCoroutine::Wait>(0.5f, true);
    trace.push_back("after real");
  };
  Tessel::ManualCoroutine s(co());
  engine.time().set_timeScale(0);
  // Ten frames make a full second of real time, twice the wait, while the scaled clock stands
  // still.
  for (int i = 0; i < 10; ++i) {
    engine.Frame(0.1f);
    s.MoveNext();
  }
  EXPECT_TRUE(trace.empty()) << "scaled wait frozen at time scale 0";
  engine.time().set_timeScale(1);
  // Six frames give 0.6 s, clear of rounding around 0.5. The real-time wait begins only when the
  // scaled one ends, so it cannot be over yet.
  for (int i = 0; i < 6; ++i) {
    engine.Frame(0.1f);
    s.MoveNext();
  }
  EXPECT_EQ(trace, (std::vector<std::string>{"after scaled"}));
  engine.time().set_timeScale(0);
  for (int i = 0; i < 6; ++i) {
    engine.Frame(0.1f);
    s.MoveNext();
  }
  EXPECT_EQ(trace.back(), "after real") << "real-time wait runs while the game clock is stopped";
}

TEST_F(SchedulerTest, RunnerKeepsOrderAndReusesFinishedSchedulers) {
  Tessel::ManualCoroutineRunner runner;
  runner.Start(CoTrace("a", 3));
  runner.Start(CoTrace("m", 1));
  runner.Start(CoTrace("z", 3));
  // Start already ran the first part of each routine, so this step ends m and leaves a and z
  // active.
  runner.MoveNext();
  ASSERT_EQ(runner.activeCount(), 2u);
  ASSERT_EQ(runner.idleCount(), 1u);
  Tessel::ManualCoroutine* finished = nullptr;
  runner.Start(CoTrace("reuse", 5));
  EXPECT_EQ(runner.idleCount(), 0u) << "the next Start reuses the finished scheduler";
  finished = runner.activeList().back();
  trace.clear();
  runner.MoveNext();
  // The reused scheduler joins at the end and does not take back the place of m. Its reuse0 came
  // during Start and was cleared.
  EXPECT_EQ(trace, (std::vector<std::string>{"a2", "z2", "reuse1"}));
  EXPECT_EQ(runner.activeList().back(), finished);
}

TEST(CoRetVal, CarriesValueOrFailure) {
  Tessel::CoRetValT<int> r;
  EXPECT_FALSE(r.isDone);
  r.Succeed(7);
  EXPECT_TRUE(r.isDone);
  EXPECT_EQ(r.value, 7);
  Tessel::CoRetVal f;
  f.Fail(std::make_exception_ptr(std::runtime_error("x")));
  // A failure sets isDone too, so isDone alone does not tell success; the exception has to be
  // checked.
  EXPECT_TRUE(f.isDone);
  EXPECT_TRUE(f.exception);
}

}  // namespace
