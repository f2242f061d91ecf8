// Routines made with MakeRoutine right inside a co_yield: what their callables hold is destroyed
// exactly once (this compiler destroys such temporaries twice when they are made in the operand).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/routine.h"

namespace {

using engine::Routine;

// Counts its live copies; `lowest` remembers how far the count ever fell.
struct Tally {
  int live = 0;
  int lowest = 0;
  int calls = 0;
};
class Probe {
 public:
  explicit Probe(Tally& t) : tally_(&t) { ++tally_->live; }
  Probe(const Probe& o) : tally_(o.tally_) { ++tally_->live; }
  Probe& operator=(const Probe&) = delete;
  ~Probe() {
    --tally_->live;
    if (tally_->live < tally_->lowest) tally_->lowest = tally_->live;
  }
  void Called() const { ++tally_->calls; }

 private:
  Tally* tally_;
};

Routine CoCallAfterAFrame(std::function<void()> callback) {
  co_yield nullptr;
  callback();
}
Routine CoLerp(int frames, std::function<void(float)> onUpdate) {
  for (int i = 1; i <= frames; ++i) {
    onUpdate(static_cast<float>(i) / static_cast<float>(frames));
    co_yield nullptr;
  }
}

// Runs a routine to its end the way the schedulers do: a yielded routine runs first.
void RunToEnd(Routine r) {
  while (r.MoveNext())
    if (Routine child = r.Current().routine()) RunToEnd(child);
}

TEST(MakeRoutineTest, WhatTheMadeRoutineHoldsIsDestroyedOnce) {
  struct Case {
    std::string name;
    std::function<Routine(Tally&)> parent;
  };
  const Case cases[] = {
      {"a capturing callback that becomes a std::function",
       [](Tally& t) -> Routine {
         co_yield engine::MakeRoutine([&] { return CoCallAfterAFrame([p = Probe(t)] { p.Called(); }); });
       }},
      {"one per pass of a loop, among other arguments",
       [](Tally& t) -> Routine {
         for (int i = 1; i <= 3; ++i)
           co_yield engine::MakeRoutine([&] { return CoLerp(i, [p = Probe(t)](float) { p.Called(); }); });
       }},
  };
  for (const Case& c : cases) {
    Tally tally;
    RunToEnd(c.parent(tally));
    EXPECT_GT(tally.calls, 0) << c.name;
    EXPECT_EQ(tally.live, 0) << c.name;
    EXPECT_EQ(tally.lowest, 0) << c.name << ": something was destroyed more often than made";
  }
}

}  // namespace
