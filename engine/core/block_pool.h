#pragma once
// Recycled memory blocks for small objects made and dropped all the time (coroutine frames and
// the holders of routines): a block given back is kept, per thread and per size class, for the
// next request of its class, so steady use allocates nothing once the busiest moment so far has
// been met. Blocks above kLargest bytes come from and go to the global allocator. A block may be
// given back on another thread than the one it came from; it then serves that thread.
#include <cstddef>
#include <new>

namespace engine::block_pool {

inline constexpr std::size_t kGranule = 32;
inline constexpr std::size_t kLargest = 4096;

void* Allocate(std::size_t size);
void Free(void* block, std::size_t size) noexcept;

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
