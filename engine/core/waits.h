#pragma once
// The engine's wait objects for routines.
//  - WaitForSeconds: a non-routine instruction on the scaled clock.
//  - WaitForSecondsRealtime, WaitUntil, WaitWhile: keep-waiting routines (advance returns the
//    keep-waiting test, the current value is always nothing), so any scheduler that stacks child
//    routines holds the chain while they wait.
// The timed waits read the clock they are given, or else the clock of the engine current when they
// are made (the one whose frame or set-up is running); either way a wait must not outlive that
// engine, which the engine's routine runner, holding them, makes sure of.
#include <functional>
#include <memory>

#include "engine/core/routine.h"

namespace engine {

class Time;

class WaitForSeconds final : public YieldInstruction {
 public:
  explicit WaitForSeconds(float seconds);
  WaitForSeconds(const Time& clock, float seconds);
  bool KeepWaiting() const override;

 private:
  const Time* clock_;
  double until_;
};

class KeepWaitingRoutine : public IRoutine {
 public:
  bool MoveNext() override { return KeepWaiting(); }
  const YieldValue& Current() const override { return nothing_; }
  virtual bool KeepWaiting() const = 0;

 private:
  YieldValue nothing_;
};

class WaitForSecondsRealtime final : public KeepWaitingRoutine {
 public:
  explicit WaitForSecondsRealtime(float seconds);
  WaitForSecondsRealtime(const Time& clock, float seconds);
  bool KeepWaiting() const override;
  std::string_view TypeName() const override { return "WaitForSecondsRealtime"; }

 private:
  const Time* clock_;
  double until_;
};

class WaitUntil final : public KeepWaitingRoutine {
 public:
  explicit WaitUntil(std::function<bool()> condition) : condition_(std::move(condition)) {}
  bool KeepWaiting() const override { return !condition_(); }
  std::string_view TypeName() const override { return "WaitUntil"; }

 private:
  std::function<bool()> condition_;
};

class WaitWhile final : public KeepWaitingRoutine {
 public:
  explicit WaitWhile(std::function<bool()> condition) : condition_(std::move(condition)) {}
  bool KeepWaiting() const override { return condition_(); }
  std::string_view TypeName() const override { return "WaitWhile"; }

 private:
  std::function<bool()> condition_;
};

// An asynchronous operation: done once its producer says so, on the main thread.
class AsyncOperation : public YieldInstruction {
 public:
  bool isDone() const { return done_; }
  void MarkDone() { done_ = true; }
  bool KeepWaiting() const override { return !done_; }
  bool IsAsyncOperation() const override { return true; }

 private:
  bool done_ = false;
};

}  // namespace engine
