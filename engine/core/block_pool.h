#pragma once
// Recycled memory blocks for small objects made and dropped all the time (coroutine frames, the
// holders of routines, Bullet's bodies, shapes, contact algorithms and arrays): a block given back
// is kept, per thread and per size class, for the next request of its class, so steady use
// allocates nothing once the busiest moment so far has been met. Classes are multiples of
// kGranule up to kFineLargest bytes, then powers of two up to kLargest; larger blocks come from
// and go to the global allocator. A block may be given back on another thread than the one it came
// from; it then serves that thread.
//
// Every block a class keeps came from the global allocator: room made ahead (Reserve,
// KeepRoomAhead) is allocated when it is asked for, never carved later out of a hidden store.
#include <cstddef>
#include <new>

namespace engine::block_pool {

inline constexpr std::size_t kGranule = 32;
inline constexpr std::size_t kFineLargest = 1024;
inline constexpr std::size_t kLargest = std::size_t{1} << 20;

void* Allocate(std::size_t size);
void Free(void* block, std::size_t size) noexcept;

// The bytes a request of `size` takes from its class (its block's size); `size` itself above
// kLargest.
std::size_t BlockSize(std::size_t size);

// Makes sure at least `count` blocks for requests of `size` bytes wait on the calling thread's
// shelf. Nothing for sizes above kLargest.
void Reserve(std::size_t size, std::size_t count);

// Room for the calling thread to outgrow its busiest moment so far, made at a moment that may
// allocate (start-up, a level's build): every class this thread has used gets room (blocks out
// and waiting) for kRoomFactor times as many as it ever had out at once and kSpareBlocks more
// (the bursts of long autoplay runs reach three and a half times the busiest moment of the
// levels before them); every class up to kSpareUpTo bytes has room for kSpareBlocks even if
// unused so far.
inline constexpr std::size_t kRoomFactor = 4;
inline constexpr std::size_t kSpareBlocks = 4;
inline constexpr std::size_t kSpareUpTo = std::size_t{1} << 14;
void KeepRoomAhead();

// The calling thread's count of blocks of `size`'s class handed out and not given back, waiting
// on its shelf, and the most it ever had out at once (for tests).
struct ClassState {
  std::size_t out = 0;
  std::size_t waiting = 0;
  std::size_t busiest = 0;
};
ClassState StateOf(std::size_t size);

// A standard allocator over the pool, for std::allocate_shared and the like.
template <class T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <class U>
  Allocator(const Allocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(Allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { Free(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const Allocator<U>&) const {
    return true;
  }
};

}  // namespace engine::block_pool
