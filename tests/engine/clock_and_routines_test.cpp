// The frame clock, the fixed step and the engine's own routine runner.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/waits.h"

using namespace engine;

namespace {

// Drives engines with hand-picked frame lengths instead of real time, and checks the clock, the
// fixed steps, the routines and the lookup of resources by path. FixedCounter turns fixed steps
// into a number that can be compared with the scaled time that has passed. The routines write to
// counters and lists owned by the test, which reads them between frames to see in which frame each
// part ran. Those variables are held by reference, so they must live for as long as a routine may
// be resumed.
struct FixedCounter : ComponentBase<FixedCounter> {
  int steps = 0;
  void FixedUpdate() override { ++steps; }
};

TEST(Clock, FixedStepsFollowScaledTime) {
  struct Case {
    float timeScale;
    int frames;
    int expectedSteps;
  };
  // 50 frames of 0.02 s = 1 s of real time.
  for (Case c : {Case{1, 50, 50}, Case{0, 50, 0}, Case{0.2f, 50, 10}, Case{2, 50, 100}}) {
    Engine engine;
    auto* counter = engine.scene().CreateGameObject("c")->AddComponent<FixedCounter>();
    engine.time().set_timeScale(c.timeScale);
    for (int i = 0; i < c.frames; ++i) engine.Frame(0.02f);
    EXPECT_EQ(counter->steps, c.expectedSteps) << "time scale " << c.timeScale;
  }
}

TEST(Clock, LongFramesAreClampedToTheMaximum) {
  Engine engine;
  engine.Frame(5.0f);
  // Only the scaled delta is cut to a third of a second; the unscaled one still reports the full 5
  // s.
  EXPECT_FLOAT_EQ(engine.time().deltaTime(), 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(engine.time().unscaledDeltaTime(), 5.0f);
}

struct Host : ComponentBase<Host> {};

// Adds one before each yield and once more after the last, so it counts frames + 1 in all: 3 for
// two frames.
Routine CoCount(int& counter, int frames) {
  for (int i = 0; i < frames; ++i) {
    ++counter;
    co_yield nullptr;
  }
  ++counter;
}

// Yielding a routine runs it as a child and resumes the parent when it ends. With a counter
// starting at 0 the marks become 0, 3 and 3.
Routine CoParent(int& counter, std::vector<int>& marks) {
  marks.push_back(counter);
  co_yield CoCount(counter, 2);
  marks.push_back(counter);
  co_yield std::make_shared<WaitForSeconds>(0.5f);
  marks.push_back(counter);
}

TEST(RoutineRunner, RunsChildrenHonoursWaitsAndStopsOnDeactivation) {
  Engine engine;
  auto* host = engine.scene().CreateGameObject("h")->AddComponent<Host>();
  int counter = 0;
  std::vector<int> marks;
  host->StartCoroutine(CoParent(counter, marks));
  EXPECT_EQ(counter, 1) << "the first part, and the child's first part, run at once";
  engine.Frame(0.1f);
  engine.Frame(0.1f);
  EXPECT_EQ(counter, 3);
  EXPECT_EQ(marks.size(), 2u) << "the parent resumed in the frame the child ended";
  for (int i = 0; i < 4; ++i) engine.Frame(0.1f);
  EXPECT_EQ(marks.size(), 2u) << "0.4 s of 0.5 s waited";
  // The first of these frames brings the wait to about 0.5 s and the second goes past it, so
  // rounding in the sums of 0.1 cannot decide the result.
  engine.Frame(0.1f);
  engine.Frame(0.1f);
  EXPECT_EQ(marks.size(), 3u);

  int other = 0;
  // A hundred frames are far more than this test runs, so the routine can only end by being
  // stopped. It counts 1 at the start and 2 in the next frame, and a resumed routine would reach
  // 3.
  host->StartCoroutine(CoCount(other, 100));
  engine.Frame(0.1f);
  host->gameObject()->SetActive(false);
  engine.Frame(0.1f);
  host->gameObject()->SetActive(true);
  engine.Frame(0.1f);
  EXPECT_EQ(other, 2) << "deactivation stops the routine for good";
  EXPECT_EQ(engine.routines().runningCount(), 0u);
}

Routine CoThrows(int& reached) {
  // The first yield puts the throw into a later frame, so the error arises in the engine's own run
  // of the routine and not inside StartCoroutine.
  co_yield nullptr;
  throw std::runtime_error("boom");
  reached = 1;
}

TEST(RoutineRunner, AnErrorIsLoggedAndEndsOnlyThatRoutine) {
  Engine engine;
  auto* host = engine.scene().CreateGameObject("h")->AddComponent<Host>();
  int reached = 0, counter = 0;
  LogCapture captured;
  host->StartCoroutine(CoThrows(reached));
  host->StartCoroutine(CoCount(counter, 3));
  for (int i = 0; i < 5; ++i) engine.Frame(0.1f);
  EXPECT_EQ(reached, 0);
  // One count at the start and one in each of the next three frames give 4, so the second routine
  // finished despite the first one's error.
  EXPECT_EQ(counter, 4);
  EXPECT_TRUE(captured.Contains(LogLevel::Error, "std::runtime_error: boom"));
}

}  // namespace

namespace {

TEST(Resources, TemplatesAndAssetsByPathWithLoadersAndAbsentWhenMissing) {
  engine::Engine engine;
  engine::Resources& res = engine.resources();
  engine::GameObject* bullet = engine.scene().CreateGameObject("Bullet");
  res.RegisterTemplate("Bullet", bullet);
  EXPECT_EQ(res.LoadTemplate("Bullet"), bullet);
  int made = 0;
  // The loader declines paths outside "Text/" by returning null, and made counts only the strings
  // it really built.
  res.SetLoader<std::string>([&](const std::string& path) -> std::shared_ptr<std::string> {
    if (path.rfind("Text/", 0) != 0) return nullptr;
    ++made;
    return std::make_shared<std::string>(path.substr(5));
  });
  EXPECT_EQ(*res.Load<std::string>("Text/hello"), "hello");
  EXPECT_EQ(res.Load<std::string>("Text/hello").get(), res.Load<std::string>("Text/hello").get());
  EXPECT_EQ(made, 1) << "made once, then shared";
  engine::LogCapture log;
  EXPECT_EQ(res.Load<std::string>("Other/x"), nullptr);
  EXPECT_EQ(res.Load<int>("Text/hello"), nullptr) << "the type is part of the key";
  EXPECT_EQ(res.LoadTemplate("Guns/None"), nullptr);
  // One warning for each of the three failed lookups above: a path the loader declined, a type
  // with no loader, and an unregistered template.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3);
  engine.scene().DestroyImmediate(bullet);
  EXPECT_EQ(res.LoadTemplate("Bullet"), nullptr) << "a destroyed template reads as absent";
}

}  // namespace
