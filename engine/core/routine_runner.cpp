/*
 * Keeps each started routine as a stack of nested routines in a reusable slot, with the innermost
 * on top. Start runs the first part at once, and Step then advances each occupied slot whose owner
 * is still active. Advance works the stack until something has to wait, an error escapes or
 * nothing is left, and its callers free the slot when it returns false.
 */
#include "engine/core/routine_runner.h"

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

RoutineRunner::RoutineRunner() {
  for (size_t i = 0; i < kEntriesAhead; ++i) entries_.emplace_back().stack.reserve(kNestingAhead);
}

void RoutineRunner::Start(Component& owner, Routine routine) {
  if (!routine) return;
  if (!owner.isActiveAndEnabled()) {
    Log::Error("Coroutine couldn't be started because the game object '{}' is inactive!",
               owner.gameObject() ? owner.gameObject()->name() : std::string("?"));
    return;
  }
  // Reuse a finished slot so that steady use does not grow the list.
  Entry* e = nullptr;
  for (size_t i = 0; i < inUse_ && !e; ++i)
    if (!entries_[i].running) e = &entries_[i];
  if (!e) {
    if (inUse_ == entries_.size()) entries_.emplace_back().stack.reserve(kNestingAhead);
    e = &entries_[inUse_++];
  }
  e->owner = Ref<Component>(&owner);
  e->stack.clear();
  e->stack.push_back(routine.ref());
  // Set before Advance, because a routine that starts another one from its first part would
  // otherwise find this slot free and overwrite it.
  e->running = true;
  // The first part runs now.
  if (!Advance(*e)) {
    e->running = false;
    e->stack.clear();
  }
}

void RoutineRunner::StopAll(const Component& owner) {
  for (size_t i = 0; i < inUse_; ++i) {
    Entry& e = entries_[i];
    if (e.running && e.owner.raw() == &owner) {
      e.running = false;
      e.stack.clear();
      e.owner.reset();
    }
  }
}

// A child starts and hands back within one call. If P yields C, the stack goes from [P] to [P, C]
// and C runs at once; when C ends, the stack is [P] again and P resumes without losing a frame.
bool RoutineRunner::Advance(Entry& e) {
  std::vector<RoutineRef>& stack = e.stack;
  while (!stack.empty()) {
    // A counted copy, since StopAll called from inside MoveNext clears the stack and would
    // otherwise destroy the routine while it runs.
    RoutineRef top = stack.back();
    if (YieldInstruction* w = top->Current().instruction())
      if (w->KeepWaiting()) return true;
    bool suspended;
    try {
      suspended = top->MoveNext();
    } catch (const std::exception& ex) {
      Log::Exception(ex);
      // An error in a child ends the whole stack; the parents waiting on it are not resumed.
      return false;
    }
    if (!e.running) return false;  // stopped from inside
    if (!suspended) {
      stack.pop_back();
      continue;  // resume the parent now
    }
    const YieldValue& v = top->Current();
    if (v.routine()) {
      stack.push_back(v.routine());
      continue;  // the child's first part runs now
    }
    return true;  // nothing or a wait: next frame
  }
  return false;
}

void RoutineRunner::Step() {
  const size_t n = inUse_;  // routines started during the step wait for the next one
  for (size_t i = 0; i < n; ++i) {
    if (!entries_[i].running) continue;
    Component* owner = entries_[i].owner.get();
    // Deactivation is noticed here, at the next step, and the routine is dropped for good:
    // activating the owner again does not resume it.
    if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
      entries_[i].running = false;
      entries_[i].stack.clear();
      continue;
    }
    if (!Advance(entries_[i])) {
      entries_[i].running = false;
      entries_[i].stack.clear();
    }
  }
}

size_t RoutineRunner::runningCount() const {
  size_t n = 0;
  for (size_t i = 0; i < inUse_; ++i) n += entries_[i].running ? 1 : 0;
  return n;
}

}  // namespace engine
