#pragma once
// The game's scheduler: one per activity, advanced by hand once per frame by its owner.
//
// A step advances the innermost routine of the chain. A routine that ends is popped and its parent
// resumes in the same step; a child routine it suspends with is pushed and its first part runs in
// the same step; suspending with nothing waits for the next frame; any other value is ignored and
// the same routine is advanced again at once.
#include <vector>

#include "engine/core/routine.h"

class ManualCoroutine {
 public:
  // A scheduler with nothing to run (finished on every step), with room kept for a chain of routines.
  ManualCoroutine();
  // Pushes the routine and advances once (its first part runs here). An absent routine gives a
  // scheduler that reports finished on every step.
  explicit ManualCoroutine(engine::Routine coroutine);
  ManualCoroutine(const ManualCoroutine&) = delete;
  ManualCoroutine& operator=(const ManualCoroutine&) = delete;

  // One scheduling step: true while something is still suspended. An error raised by a routine
  // leaves this call; that routine is not resumed (its next advance reports it ended).
  bool MoveNext();
  // Drops whatever it was running and starts `coroutine` as the constructor does, keeping its storage.
  void Restart(engine::Routine coroutine);

  // Waits `duration` seconds of scaled game time (of unscaled time when `unslcaedTime`). Ends at the
  // first advance where the sum of the deltas added so far exceeds `duration`; CoWait(0) waits one frame.
  static engine::Routine CoWait(float duration, bool unslcaedTime = false);
  // Runs every routine side by side, each in its own new scheduler, until all have ended.
  static engine::Routine CoWaitAll(std::vector<engine::Routine> coroutines);
  // Advances every scheduler each step, in order, until none reports it is still running.
  static engine::Routine CoWaitAll(std::vector<ManualCoroutine*> manualCoroutines);

  size_t depth() const { return _coroutines.size(); }

 private:
  std::vector<engine::RoutineRef> _coroutines;  // bottom = root, top = innermost
};
