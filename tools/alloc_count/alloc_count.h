#pragma once
// Counts heap allocations made by one thread while that thread has counting switched on.
//
// Every way into the heap counts once: malloc, calloc, realloc (when it is asked for memory),
// aligned_alloc, posix_memalign, memalign, valloc, pvalloc and every form of operator new. In
// ordinary builds the executable defines those symbols itself and forwards them to the C library's
// allocator; under the address or thread sanitizer the sanitizer keeps its allocator and reports
// each allocation through its hooks. The definitions live in alloc_count_definitions.h, compiled
// into an executable exactly once (the tidefire_alloc_count library, or a test file through
// tests/common/allocation_counter.h). The thread sanitizer's allocator reports no hook for
// aligned_alloc, memalign and posix_memalign, and its realloc to size 0 hands out a block: under it
// those go uncounted and that counts one.
//
// Arenas: no pool or arena of the engine or the game carves its own memory. Each grows through the
// heap (the tween pool's slots, the effect pools' copies, the render pipeline's working lists, the
// particle storage are std containers or objects made with new), so its growth is counted here as
// the allocation it is. Bullet's pool allocators fall back to its aligned allocator, which is
// malloc, once a pool is full: that growth is counted too. A future arena must keep growing through
// the heap (not mmap or a static block), or its growth hides from this counter.
//
// Switching is per thread and costs a thread-local flag test per allocation. Nothing here
// allocates while counting is on, apart from the first call of RecordSites (which loads the
// unwinder before any allocation is looked at).
#include <cstddef>

namespace alloc_count {

// True when this build counts (false only in builds whose allocator cannot be watched).
bool Available();

// Counting on the calling thread: on, off, the number counted since the last Reset.
void Start();
void Stop();
bool Counting();
long Count();
void Reset();

// Call sites: while on, every counted allocation also records the call stack it came from, up to
// kSiteFrames frames, in a fixed table of kSiteSlots distinct stacks (stacks beyond that are
// counted in SitesDropped). For diagnosis only: an unwind per allocation is slow.
inline constexpr int kSiteFrames = 20;
inline constexpr int kSiteSlots = 4096;
struct Site {
  long count = 0;
  int depth = 0;
  void* frames[kSiteFrames] = {};
};
void RecordSites(bool on);
// Copies up to `capacity` recorded sites into `out`, most frequent first; returns how many.
int TopSites(Site* out, int capacity);
long SitesDropped();
void ClearSites();

// Counts on the calling thread for the lifetime of the object.
class Scope {
 public:
  Scope() { Reset(); Start(); }
  ~Scope() { Stop(); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  long count() const { return Count(); }
};

}  // namespace alloc_count
