// Which engine code without an object at hand runs in: each thread's own, never a destroyed one,
// and the one whose frame, routine start or tear-down is running.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/waits.h"

using namespace engine;

namespace {

// Checks which engine counts as current while engines are made, run, nested and destroyed. Outside
// a frame or a scope it is the newest engine still alive on the calling thread; during an engine's
// frame, routine start or tear-down it is that engine, and the earlier answer returns afterwards.
// Witness reports what it saw through pointers to the test's own variables, because the component
// itself is gone by the time its tear-down is checked. Host only gives routines a component to
// start on.
TEST(CurrentEngine, IsTheNewestLiveEngineWhateverOrderEnginesDieIn) {
  // std::next_permutation stops after the last ordering, so starting from the sorted one makes the
  // loop visit all six.
  std::array<int, 3> order{0, 1, 2};
  do {
    SCOPED_TRACE(::testing::Message() << "destroyed in the order " << order[0] << order[1] << order[2]);
    std::array<std::unique_ptr<Engine>, 3> engines;
    for (size_t k = 0; k < engines.size(); ++k) {
      engines[k] = std::make_unique<Engine>();
      // The different frame counts act as a mark by which each engine can be told from the others
      // below.
      for (size_t f = 0; f <= k; ++f) engines[k]->Frame(0.02f);  // engine k has run k + 1 frames
    }
    for (int gone : order) {
      engines[static_cast<size_t>(gone)].reset();
      auto newest = std::find_if(engines.rbegin(), engines.rend(), [](const auto& e) { return e != nullptr; });
      if (newest == engines.rend()) {
        EXPECT_EQ(Engine::CurrentOrNull(), nullptr);
        continue;
      }
      ASSERT_EQ(Engine::CurrentOrNull(), newest->get());
      // The distance to rend is the engine's index plus one, which equals the frames it ran: 3 for
      // the last one made, 1 for the first.
      const long frames = static_cast<long>(engines.rend() - newest);
      EXPECT_EQ(Engine::Current().time().frameCount(), frames);
    }
  } while (std::next_permutation(order.begin(), order.end()));
}

// Notes the thread's current engine when it updates and when it goes.
struct Witness : ComponentBase<Witness> {
  // Both pointers are used without a null check, so they must be set before the first frame, and
  // their targets must outlive the engine.
  Engine** updatedIn = nullptr;
  Engine** destroyedIn = nullptr;
  void Update() override { *updatedIn = Engine::CurrentOrNull(); }
  void OnDestroy() override { *destroyedIn = Engine::CurrentOrNull(); }
};

TEST(CurrentEngine, AnOlderEnginesFrameAndTearDownRunInThatEngine) {
  Engine* updatedIn = nullptr;
  Engine* destroyedIn = nullptr;
  auto older = std::make_unique<Engine>();
  auto* witness = older->scene().CreateGameObject("w")->AddComponent<Witness>();
  witness->updatedIn = &updatedIn;
  witness->destroyedIn = &destroyedIn;
  // Made second, so this engine is current by default. Seeing the older one in the witness can
  // then only come from its frame or tear-down.
  Engine newer;

  older->Frame(0.02f);
  EXPECT_EQ(updatedIn, older.get());
  EXPECT_EQ(Engine::CurrentOrNull(), &newer) << "the frame's engine is current only during the frame";

  // The address is kept because older.get() is null after the reset. It is only compared, not
  // followed.
  Engine* const olderAddress = older.get();
  older.reset();
  EXPECT_EQ(destroyedIn, olderAddress);
  EXPECT_EQ(Engine::CurrentOrNull(), &newer);
}

struct Host : ComponentBase<Host> {};

Routine CoWaitHalfASecond(bool& done) {
  co_yield std::make_shared<WaitForSeconds>(0.5f);
  done = true;
}

TEST(CurrentEngine, AWaitFollowsTheClockOfTheEngineItsRoutineRunsIn) {
  Engine older;
  Engine newer;
  bool done = false;
  // The routine is started while the newer engine is the thread's current one, so its wait has to
  // take its clock from the engine that owns the host.
  older.scene().CreateGameObject("h")->AddComponent<Host>()->StartCoroutine(CoWaitHalfASecond(done));
  for (int i = 0; i < 30; ++i) newer.Frame(0.1f);
  older.Frame(0.1f);
  EXPECT_FALSE(done) << "3 s of the other engine's time count for nothing";
  // Five more frames bring the older engine to about 0.6 s, clearly past the 0.5 s wait.
  for (int i = 0; i < 5; ++i) older.Frame(0.1f);
  EXPECT_TRUE(done);
}

TEST(CurrentEngine, AScopeMakesItsEngineCurrentUntilItCloses) {
  Engine a;
  Engine b;
  {
    // Without the scope the answer would be b, the newer engine.
    Engine::Scope scope(a);
    EXPECT_EQ(&Engine::Current(), &a);
    {
      Engine::Scope inner(b);
      EXPECT_EQ(&Engine::Current(), &b);
    }
    // Closing the inner scope must bring back the engine of the outer one, not the newest engine.
    EXPECT_EQ(&Engine::Current(), &a);
  }
  EXPECT_EQ(&Engine::Current(), &b);
}

TEST(CurrentEngine, EachThreadHasItsOwn) {
  Engine here;
  // Starts as a non-null address, so a null afterwards proves that the thread really stored its
  // answer.
  Engine* seenThere = &here;
  Engine* madeThere = nullptr;
  Engine* currentThere = nullptr;
  // The join ends the thread before its results are read. The engine made there is gone by then,
  // so madeThere serves only as an address to compare.
  std::thread([&] {
    seenThere = Engine::CurrentOrNull();
    Engine there;
    madeThere = &there;
    currentThere = Engine::CurrentOrNull();
  }).join();
  EXPECT_EQ(seenThere, nullptr) << "another thread's engine is not this thread's";
  EXPECT_EQ(currentThere, madeThere);
  EXPECT_EQ(Engine::CurrentOrNull(), &here);
}

TEST(CurrentEngineDeathTest, AskingOnAThreadWithoutAnEngineEndsWithAMessage) {
  // The first death check below means something only if no earlier test left an engine alive on
  // this thread.
  ASSERT_EQ(Engine::CurrentOrNull(), nullptr);
  EXPECT_DEATH(Engine::Current(), "current engine on a thread that has none");
  // The statement runs in a child process, so the engine made on one thread and deleted on another
  // does not touch the test process itself.
  EXPECT_DEATH(
      {
        auto* engine = new Engine;
        std::thread([engine] { delete engine; }).join();
      },
      "destroyed on another thread");
}

}  // namespace
