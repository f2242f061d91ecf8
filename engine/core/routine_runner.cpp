#include "engine/core/routine_runner.h"

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

void RoutineRunner::Start(Component& owner, Routine routine) {
  if (!routine) return;
  if (!owner.isActiveAndEnabled()) {
    Log::Error("Coroutine couldn't be started because the game object '{}' is inactive!",
               owner.gameObject() ? owner.gameObject()->name() : std::string("?"));
    return;
  }
  // Reuse a finished slot so that steady use does not grow the list.
  Entry* e = nullptr;
  for (auto& slot : entries_)
    if (!slot.running) {
      e = &slot;
      break;
    }
  if (!e) {
    e = &entries_.emplace_back();
    e->stack.reserve(kNestingAhead);  // a routine and the routines it waits on, without growing
  }
  e->owner = Ref<Component>(&owner);
  e->stack.clear();
  e->stack.push_back(routine.ref());
  e->running = true;
  // The first part runs now.
  if (!Advance(*e)) {
    e->running = false;
    e->stack.clear();
  }
}

void RoutineRunner::StopAll(const Component& owner) {
  for (auto& e : entries_)
    if (e.running && e.owner.raw() == &owner) {
      e.running = false;
      e.stack.clear();
      e.owner.reset();
    }
}

bool RoutineRunner::Advance(Entry& e) {
  std::vector<RoutineRef>& stack = e.stack;
  while (!stack.empty()) {
    RoutineRef top = stack.back();
    if (YieldInstruction* w = top->Current().instruction())
      if (w->KeepWaiting()) return true;
    bool suspended;
    try {
      suspended = top->MoveNext();
    } catch (const std::exception& ex) {
      Log::Exception(ex);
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
  const size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    if (!entries_[i].running) continue;
    Component* owner = entries_[i].owner.get();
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
  for (auto& e : entries_) n += e.running ? 1 : 0;
  return n;
}

}  // namespace engine
