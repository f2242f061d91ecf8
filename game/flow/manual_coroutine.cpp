/*
 * Runs routines that yield other routines, by keeping the chain of callers on a stack with the
 * innermost on top. Restart replaces the chain and takes its first step at once; after that the
 * owner calls MoveNext for each further step.
 */
#include "game/flow/manual_coroutine.h"

#include <memory>
#include <utility>

#include "engine/core/engine.h"

ManualCoroutine::ManualCoroutine() { _coroutines.reserve(8); }

ManualCoroutine::ManualCoroutine(engine::Routine coroutine) : ManualCoroutine() { Restart(std::move(coroutine)); }

void ManualCoroutine::Restart(engine::Routine coroutine) {
  _coroutines.clear();
  _coroutines.push_back(coroutine.ref());
  MoveNext();
}

bool ManualCoroutine::MoveNext() {
  while (!_coroutines.empty()) {
    const engine::RoutineRef& top = _coroutines.back();
    if (!top) return false;
    // A finished child uncovers its parent, which goes on within the same call, so no frame is
    // lost between them.
    if (!top->MoveNext()) {
      _coroutines.pop_back();
      continue;
    }
    const engine::YieldValue& current = top->Current();
    if (current.IsNothing()) return true;
    if (const engine::RoutineRef& child = current.routine()) {
      engine::RoutineRef keep = child;  // push may reallocate the storage `current` lives near
      _coroutines.push_back(std::move(keep));
      continue;
    }
    // Any other object: advance the same routine again at once.
  }
  return false;
}

engine::Routine ManualCoroutine::CoWait(float duration, bool unslcaedTime) {
  float time = 0;
  while (true) {
    // The test is strict and precedes the addition: for a duration of 1 and frames of 0.5, time
    // reaches 1.0, then 1.5, and the wait ends on the fourth step.
    if (time > duration) co_return;
    const engine::Time& clock = engine::Engine::Current().time();
    time += unslcaedTime ? clock.unscaledDeltaTime() : clock.deltaTime();
    co_yield nullptr;
  }
}

engine::Routine ManualCoroutine::CoWaitAll(std::vector<engine::Routine> coroutines) {
  // Keeps the wrappers alive while the inner routine works on plain pointers to them.
  std::vector<std::unique_ptr<ManualCoroutine>> owned;
  std::vector<ManualCoroutine*> wrappers;
  owned.reserve(coroutines.size());
  for (auto& r : coroutines) {
    owned.push_back(std::make_unique<ManualCoroutine>(std::move(r)));
    wrappers.push_back(owned.back().get());
  }
  co_yield CoWaitAll(std::move(wrappers));
}

engine::Routine ManualCoroutine::CoWaitAll(std::vector<ManualCoroutine*> manualCoroutines) {
  while (true) {
    bool any = false;
    // MoveNext stands left of the || so that every routine is advanced even after one has returned
    // true.
    for (ManualCoroutine* c : manualCoroutines) any = c->MoveNext() || any;
    if (!any) co_return;
    co_yield nullptr;
  }
}
