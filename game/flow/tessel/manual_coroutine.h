#pragma once
// The library scheduler, its wait object, a pooling runner and a result carrier.
//
// Unlike the game scheduler, a step never advances a routine twice for a value it does not stack:
// suspending with nothing, an asynchronous operation, a wait object or any other object costs at
// least one step. An asynchronous operation that is not done, and a wait object that keeps waiting,
// hold the routine without advancing it.
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/waits.h"

namespace Tessel {

class ManualCoroutine {
 public:
  using ConditionFunc = std::function<bool()>;

  // Wait object: a routine whose advance returns its keep-waiting test; its current value is always nothing.
  class Wait final : public engine::KeepWaitingRoutine {
   public:
    // Waits `seconds` on the scaled game clock, or on real time since start when `realTime`.
    explicit Wait(float seconds, bool realTime = false);
    // Waits until a local calendar time, on the real-time clock.
    explicit Wait(std::chrono::system_clock::time_point until);
    // Waits until the condition holds.
    explicit Wait(ConditionFunc untilFunc);

    bool KeepWaiting() const override;
    std::string_view TypeName() const override { return "Wait"; }

    ConditionFunc untilFunc;
    float until = 0;
    bool realTime = false;
  };

  ManualCoroutine() { Initialize(); }
  explicit ManualCoroutine(engine::Routine root) {
    Initialize();
    Start(std::move(root));
  }

  // Pushes `root` and performs one step at once.
  void Start(engine::Routine root);
  // Idle: pushes `root` without running it (it first runs at the next step). Busy: queues it to
  // start when the stack runs empty, replacing anything queued before.
  void SetNext(engine::Routine root);
  bool MoveNext();
  bool Idle() const { return !stack || stack->empty(); }
  bool Disposed() const { return !stack; }
  void Dispose();
  // The type name of the routine on top, or "[None]" when idle.
  std::string ExecutingTypeName() const;

 private:
  void Initialize();

  std::unique_ptr<std::vector<engine::RoutineRef>> stack;
  engine::RoutineRef next;
};

// A set of library schedulers advanced together; finished ones are kept for reuse.
class ManualCoroutineRunner {
 public:
  void Start(engine::Routine root);
  void MoveNext();
  size_t activeCount() const { return actives.size(); }
  size_t idleCount() const { return idles.size(); }
  const std::vector<ManualCoroutine*>& activeList() const { return actives; }

 private:
  std::vector<ManualCoroutine*> actives;
  std::vector<ManualCoroutine*> idles;
  std::vector<std::unique_ptr<ManualCoroutine>> owned_;
};

// A result a routine fills in for its caller, who polls `isDone`.
class CoRetVal {
 public:
  virtual ~CoRetVal() = default;
  bool isDone = false;
  std::exception_ptr exception;
  void Fail(std::exception_ptr e = nullptr) {
    isDone = true;
    exception = std::move(e);
  }
};

template <class T>
class CoRetValT : public CoRetVal {
 public:
  T value{};
  void Succeed(T v) {
    value = std::move(v);
    isDone = true;
  }
};

}  // namespace Tessel
