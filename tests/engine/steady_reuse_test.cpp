// What play makes over and over is reused: once warmed, a pool handing out and taking back copies
// and a routine started every frame allocate nothing. Room made ahead of play: the recycled blocks
// keep every size class up to their largest, room made at a level's build lets play outgrow its
// busiest moment, and a routine runner starts more routines at once than ever before without
// growing.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/block_pool.h"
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

TEST(BlockPool, BlocksOfEveryKeptSizeAreServedAgainWithoutTheAllocator) {
  // Fine classes, the first coarse ones (a convex hull of a few hundred points), the largest.
  for (std::size_t size : {std::size_t{40}, block_pool::kFineLargest, block_pool::kFineLargest + 1, std::size_t{6000},
                           std::size_t{70000}, block_pool::kLargest}) {
    block_pool::Free(block_pool::Allocate(size), size);
    g_allocations = 0;
    g_counting = true;
    void* again = block_pool::Allocate(size);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0) << size << " bytes";
    EXPECT_GE(block_pool::BlockSize(size), size);
    block_pool::Free(again, size);
  }
}

TEST(BlockPool, RoomAheadLetsPlayOutgrowItsBusiestMoment) {
  constexpr std::size_t kSize = 700;  // a class no other test uses
  std::vector<void*> blocks;
  blocks.reserve(256);
  for (int i = 0; i < 8; ++i) blocks.push_back(block_pool::Allocate(kSize));
  for (void* b : blocks) block_pool::Free(b, kSize);
  blocks.clear();
  ASSERT_EQ(block_pool::StateOf(kSize).busiest, 8u);

  block_pool::KeepRoomAhead();
  EXPECT_GE(block_pool::StateOf(kSize).waiting, block_pool::kRoomFactor * 8) << "a few times the busiest moment";
  g_allocations = 0;
  g_counting = true;
  constexpr std::size_t kBurst = block_pool::kRoomFactor * 8;
  for (std::size_t i = 0; i < kBurst; ++i) blocks.push_back(block_pool::Allocate(kSize));
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_EQ(block_pool::StateOf(kSize).out, kBurst);

  // Blocks still out count towards the room: made again now, it adds only what is missing.
  block_pool::KeepRoomAhead();
  EXPECT_EQ(block_pool::StateOf(kSize).waiting + block_pool::StateOf(kSize).out,
            block_pool::kRoomFactor * kBurst + block_pool::kSpareBlocks);
  for (void* b : blocks) block_pool::Free(b, kSize);

  // A small class never used still has a few blocks waiting after room is made.
  block_pool::KeepRoomAhead();
  EXPECT_GE(block_pool::StateOf(block_pool::kSpareUpTo - 5).waiting, block_pool::kSpareBlocks);
}

struct BurstHost : ComponentBase<BurstHost> {
  int finished = 0;
  Routine CoWait(int frames) {
    for (int i = 0; i < frames; ++i) co_yield nullptr;
    ++finished;
  }
};

TEST(RoutineRunner, StartsMoreRoutinesAtOnceThanEverBeforeWithoutGrowing) {
  constexpr int kBurst = 100;
  {
    // Routine frames and holders for a burst are left on this thread's shelves.
    Engine warm;
    auto* host = warm.scene().CreateGameObject("h")->AddComponent<BurstHost>();
    for (int i = 0; i < kBurst; ++i) host->StartCoroutine(host->CoWait(1));
    warm.Frame(0.02f);
    ASSERT_EQ(host->finished, kBurst);
  }
  Engine engine;
  auto* host = engine.scene().CreateGameObject("h")->AddComponent<BurstHost>();
  engine.Frame(0.02f);
  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < kBurst; ++i) host->StartCoroutine(host->CoWait(2));
  const std::size_t running = engine.routines().runningCount();
  g_counting = false;
  EXPECT_EQ(running, static_cast<std::size_t>(kBurst));
  EXPECT_EQ(g_allocations.load(), 0) << "the runner's list grew for a burst it had room for";
  for (int i = 0; i < 3; ++i) engine.Frame(0.02f);
  EXPECT_EQ(host->finished, kBurst);
  EXPECT_EQ(engine.routines().runningCount(), 0u);
}

}  // namespace
