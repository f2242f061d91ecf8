#pragma once
// Counts heap allocations while `g_counting` is set, for tests that check a steady frame allocates
// nothing. It replaces the global allocator: include it in exactly one source file of a test
// executable. A file that defines TIDEFIRE_KEEP_SANITIZER_ALLOCATOR first keeps the sanitizer's own
// allocator in sanitizer builds (the counter then counts nothing and the file skips its check).
#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<bool> g_counting{false};
inline std::atomic<long> g_allocations{0};

#if !(defined(TIDEFIRE_KEEP_SANITIZER_ALLOCATOR) && defined(__SANITIZE_ADDRESS__))
// These replace the global operators, so new and delete really do pair with malloc and free; the
// optimiser's mismatch warning does not know that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#endif
