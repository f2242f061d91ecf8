#pragma once
// Counts heap allocations on the calling thread while `g_counting` is set, for tests that check a
// steady frame allocates nothing. It counts at the allocator itself (malloc, calloc, realloc, the
// aligned forms and every operator new; tools/alloc_count): include it in exactly one source file
// of a test executable. Sanitizer builds keep the sanitizer's allocator and count through its
// hooks, so TIDEFIRE_KEEP_SANITIZER_ALLOCATOR no longer changes anything.
//
//   g_allocations = 0;   resets the calling thread's tally
//   g_counting = true;   counting on for the calling thread (false: off)
//   g_allocations.load() what was counted on the calling thread
#include <ostream>

#include "tools/alloc_count/alloc_count_definitions.h"

struct AllocationCountingSwitch {
  AllocationCountingSwitch& operator=(bool on) {
    if (on) alloc_count::Start();
    else alloc_count::Stop();
    return *this;
  }
  bool load() const { return alloc_count::Counting(); }
};

struct AllocationTally {
  // Only 0 is meaningful: it resets the tally.
  AllocationTally& operator=(long value) {
    if (value == 0) alloc_count::Reset();
    return *this;
  }
  long load() const { return alloc_count::Count(); }
  operator long() const { return load(); }
  friend std::ostream& operator<<(std::ostream& out, const AllocationTally& t) { return out << t.load(); }
};

inline AllocationCountingSwitch g_counting;
inline AllocationTally g_allocations;
