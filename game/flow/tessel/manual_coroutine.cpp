/*
 * Advances a stack of routines by hand, innermost on top. A child that a routine suspends with is
 * pushed and stepped at once, and an ended routine is popped so that its parent resumes within the
 * same step. A wait object is tested before its routine is advanced, so it holds the whole stack.
 * The runner shifts schedulers between an active and an idle list to reuse finished ones.
 */
#include "game/flow/tessel/manual_coroutine.h"

#include "engine/core/engine.h"

namespace Tessel {

namespace {
double Now(bool realTime) {
  const engine::Time& t = engine::Engine::Current().time();
  return realTime ? t.realtimeSinceStartupAsDouble() : t.timeAsDouble();
}
}  // namespace

ManualCoroutine::Wait::Wait(float seconds, bool realTimeClock)
    : until(static_cast<float>(Now(realTimeClock)) + seconds), realTime(realTimeClock) {}

// Turns the calendar time into an offset from now, so later changes of the system clock do not
// move the deadline. A time already past holds nothing.
ManualCoroutine::Wait::Wait(std::chrono::system_clock::time_point untilTime) : realTime(true) {
  double delta = std::chrono::duration<double>(untilTime - std::chrono::system_clock::now()).count();
  until = static_cast<float>(Now(true) + delta);
}

ManualCoroutine::Wait::Wait(ConditionFunc f) : untilFunc(std::move(f)) {}

bool ManualCoroutine::Wait::KeepWaiting() const {
  // A condition takes precedence over the clock.
  if (untilFunc) return !untilFunc();
  return Now(realTime) < until;
}

void ManualCoroutine::Initialize() {
  stack = std::make_unique<std::vector<engine::RoutineRef>>();
  stack->reserve(8);
  next.reset();
}

void ManualCoroutine::Start(engine::Routine root) {
  if (!stack) return;
  stack->push_back(root.ref());
  MoveNext();
}

void ManualCoroutine::SetNext(engine::Routine root) {
  if (!stack) return;
  if (stack->empty())
    stack->push_back(root.ref());
  else
    next = root.ref();
}

bool ManualCoroutine::MoveNext() {
  if (!stack || stack->empty()) return false;
  engine::RoutineRef top = stack->back();
  if (!top) {
    stack->pop_back();
    return MoveNext();
  }
  if (engine::YieldInstruction* held = top->Current().instruction())
    if (held->KeepWaiting()) return true;
  if (top->MoveNext()) {
    if (const engine::RoutineRef& child = top->Current().routine()) {
      stack->push_back(child);
      MoveNext();
    }
  } else {
    stack->pop_back();
    MoveNext();
  }
  // The stack is tested again because a routine may have disposed of this scheduler while it ran.
  if (stack && stack->empty() && next) {
    stack->push_back(std::move(next));
    next.reset();
    MoveNext();
  }
  return stack && !stack->empty();
}

void ManualCoroutine::Dispose() {
  stack.reset();
  next.reset();
}

std::string ManualCoroutine::ExecutingTypeName() const {
  if (!stack || stack->empty() || !stack->back()) return "[None]";
  return std::string(stack->back()->TypeName());
}

void ManualCoroutineRunner::Start(engine::Routine root) {
  ManualCoroutine* c;
  if (!idles.empty()) {
    c = idles.back();
    idles.pop_back();
  } else {
    // Owning through pointers keeps the addresses in both lists valid when this vector grows.
    owned_.push_back(std::make_unique<ManualCoroutine>());
    c = owned_.back().get();
  }
  // A root that ends in its first step still counts as active until MoveNext reaches it.
  actives.push_back(c);
  c->Start(std::move(root));
}

void ManualCoroutineRunner::MoveNext() {
  size_t k = 0;
  for (size_t i = 0; i < actives.size(); ++i) {  // re-reads the size: schedulers started now run too
    ManualCoroutine* c = actives[i];
    // Survivors are packed to the front: if the second of three finishes, the third moves to slot
    // 1, k ends at 2 and the last slot is erased.
    actives[k] = c;
    if (c->MoveNext())
      ++k;
    else
      idles.push_back(c);
  }
  actives.erase(actives.begin() + static_cast<long>(k), actives.end());
}

}  // namespace Tessel
