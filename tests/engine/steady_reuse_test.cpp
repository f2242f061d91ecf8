// What play makes over and over is reused: once warmed, a pool handing out and taking back copies
// and a routine started every frame allocate nothing.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/object_pool.h"
#include "engine/core/routine.h"

#include "tests/common/allocation_counter.h"

using namespace engine;

namespace {

class Ticker : public ComponentBase<Ticker> {
 public:
  int finished = 0;
  Routine CoTick(int frames) {
    for (int i = 0; i < frames; ++i) co_yield nullptr;
    ++finished;
  }
  void Update() override { StartCoroutine(CoTick(2)); }
};

TEST(SteadyReuse, PooledCopiesAndRoutinesStartedEveryFrameAllocateNothing) {
  Engine engine;
  Scene& s = engine.scene();
  GameObject* parent = s.CreateGameObject("parent");
  GameObject* tmpl = s.CreateGameObject("Shot");
  tmpl->SetActive(false);
  s.CreateGameObject("Child", tmpl->transform());
  ObjectPool pool;
  pool.Setup(s, tmpl, parent->transform());
  pool.Warm(4);
  auto* ticker = s.CreateGameObject("ticker")->AddComponent<Ticker>();

  auto frame = [&](int i) {
    GameObject* a = pool.Get({static_cast<float>(i), 0, 0}, Quaternion::identity());
    a->SetActive(true);
    GameObject* b = pool.Get({0, static_cast<float>(i), 0}, Quaternion::identity());
    b->SetActive(true);
    s.Destroy(a);
    b->ReturnToPool();
    engine.Frame(0.02f);
  };
  for (int i = 0; i < 30; ++i) frame(i);  // routines reach their busiest
  const int before = ticker->finished;
  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 120; ++i) frame(i);
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_EQ(ticker->finished - before, 120) << "the routines did run";
  EXPECT_EQ(pool.copies(), 4u);
}

}  // namespace
