#pragma once
// The engine's own routine runner: routines started by components, advanced once per frame after
// the updates. Honours the engine's waits (YieldInstruction::KeepWaiting), runs a routine it is
// given as a child, and stops a routine when its owner is deactivated or destroyed. An error
// raised by a routine is logged and ends that routine.
#include <deque>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class Component;

class RoutineRunner {
 public:
  // Room for kEntriesAhead routines running at once (each nesting kNestingAhead deep) is made
  // here, so that play starting and ending routines allocates nothing below that.
  RoutineRunner();
  void Start(Component& owner, Routine routine);
  void StopAll(const Component& owner);
  // Advances every running routine once.
  void Step();
  size_t runningCount() const;

 private:
  struct Entry {
    Ref<Component> owner;
    std::vector<RoutineRef> stack;
    bool running = false;
  };
  // Nested routines an entry's stack holds before it grows.
  static constexpr size_t kNestingAhead = 4;
  // Entries made ahead, and so routines running at once before the list grows.
  static constexpr size_t kEntriesAhead = 256;
  // Runs one entry until it waits; false when it has ended.
  bool Advance(Entry& e);
  // Entries made so far; those at or beyond inUse_ have never run. References stay valid while
  // routines start more routines.
  std::deque<Entry> entries_;
  size_t inUse_ = 0;  // entries ever used: the busiest moment so far
};

}  // namespace engine
