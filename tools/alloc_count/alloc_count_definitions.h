#pragma once
// The allocation counter's definitions (see alloc_count.h). Include this in exactly one source file
// of an executable: outside the sanitizers it defines the C allocator's entry points and the
// global operator new, which must exist once per program.
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <new>

#include "tools/alloc_count/alloc_count.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TIDEFIRE_ALLOC_COUNT_HOOKS 1
// The sanitizer runtime's hook registration (GCC installs no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#else
#define TIDEFIRE_ALLOC_COUNT_HOOKS 0
#endif

namespace alloc_count::detail {

// One thread's state. Constant-initialised, so reading it allocates nothing even on a new thread.
struct Tally {
  bool counting;
  bool busy;  // inside the counter itself (unwinding for a site): those allocations are not the caller's
  long count;
};
constinit thread_local Tally t_tally{};

std::atomic<bool> g_recordSites{false};
std::atomic_flag g_sitesLock = ATOMIC_FLAG_INIT;
Site g_sites[kSiteSlots];
std::uint64_t g_siteHashes[kSiteSlots];
long g_sitesDropped = 0;
constexpr int kSkippedFrames = 1;  // RecordSite itself; the allocator entry point is kept, then its caller

__attribute__((noinline)) void RecordSite(Tally& t) {
  t.busy = true;
  void* frames[kSiteFrames + kSkippedFrames];
  const int n = backtrace(frames, kSiteFrames + kSkippedFrames);
  const int skip = std::min(n, kSkippedFrames);
  std::uint64_t hash = 1469598103934665603ull;
  for (int i = skip; i < n; ++i) hash = (hash ^ reinterpret_cast<std::uintptr_t>(frames[i])) * 1099511628211ull;
  if (hash == 0) hash = 1;
  while (g_sitesLock.test_and_set(std::memory_order_acquire)) {
  }
  std::uint64_t slot = hash % kSiteSlots;
  bool placed = false;
  for (int probe = 0; probe < kSiteSlots && !placed; ++probe, slot = (slot + 1) % kSiteSlots) {
    if (g_siteHashes[slot] == hash) {
      ++g_sites[slot].count;
      placed = true;
    } else if (g_siteHashes[slot] == 0) {
      g_siteHashes[slot] = hash;
      Site& s = g_sites[slot];
      s.count = 1;
      s.depth = n - skip;
      for (int i = skip; i < n; ++i) s.frames[i - skip] = frames[i];
      placed = true;
    }
  }
  if (!placed) ++g_sitesDropped;
  g_sitesLock.clear(std::memory_order_release);
  t.busy = false;
}

// Called once per allocation, on the allocating thread.
__attribute__((always_inline)) inline void Note() {
  Tally& t = t_tally;
  if (!t.counting || t.busy) return;
  ++t.count;
  if (g_recordSites.load(std::memory_order_relaxed)) RecordSite(t);
}

#if TIDEFIRE_ALLOC_COUNT_HOOKS
void OnSanitizerMalloc(const volatile void*, std::size_t) { Note(); }
void OnSanitizerFree(const volatile void*) {}
void InstallHooks() {
  static const int installed = __sanitizer_install_malloc_and_free_hooks(OnSanitizerMalloc, OnSanitizerFree);
  (void)installed;
}
#else
void InstallHooks() {}
#endif

}  // namespace alloc_count::detail

namespace alloc_count {

bool Available() { return true; }

void Start() {
  detail::InstallHooks();
  detail::t_tally.counting = true;
}
void Stop() { detail::t_tally.counting = false; }
bool Counting() { return detail::t_tally.counting; }
long Count() { return detail::t_tally.count; }
void Reset() { detail::t_tally.count = 0; }

void RecordSites(bool on) {
  if (on) {
    // The first unwind loads the unwinder, which allocates: do it here, uncounted.
    detail::Tally& t = detail::t_tally;
    const bool wasBusy = t.busy;
    t.busy = true;
    void* frames[4];
    backtrace(frames, 4);
    t.busy = wasBusy;
  }
  detail::g_recordSites.store(on, std::memory_order_relaxed);
}

int TopSites(Site* out, int capacity) {
  while (detail::g_sitesLock.test_and_set(std::memory_order_acquire)) {
  }
  int n = 0;
  for (int i = 0; i < kSiteSlots; ++i) {
    if (detail::g_siteHashes[i] == 0) continue;
    const Site& s = detail::g_sites[i];
    if (n < capacity) {
      out[n++] = s;
      std::push_heap(out, out + n, [](const Site& a, const Site& b) { return a.count > b.count; });
    } else if (capacity > 0 && s.count > out[0].count) {
      std::pop_heap(out, out + n, [](const Site& a, const Site& b) { return a.count > b.count; });
      out[n - 1] = s;
      std::push_heap(out, out + n, [](const Site& a, const Site& b) { return a.count > b.count; });
    }
  }
  detail::g_sitesLock.clear(std::memory_order_release);
  std::sort(out, out + n, [](const Site& a, const Site& b) { return a.count > b.count; });
  return n;
}

long SitesDropped() { return detail::g_sitesDropped; }

void ClearSites() {
  while (detail::g_sitesLock.test_and_set(std::memory_order_acquire)) {
  }
  for (int i = 0; i < kSiteSlots; ++i) detail::g_siteHashes[i] = 0;
  detail::g_sitesDropped = 0;
  detail::g_sitesLock.clear(std::memory_order_release);
}

}  // namespace alloc_count

#if !TIDEFIRE_ALLOC_COUNT_HOOKS
// The C library's allocator under its own names; the definitions below take the public ones.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);

void* malloc(std::size_t size) noexcept {
  alloc_count::detail::Note();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  alloc_count::detail::Note();
  return __libc_calloc(count, size);
}
// realloc to size 0 frees; a null pointer or any other size asks for memory.
void* realloc(void* p, std::size_t size) noexcept {
  if (size != 0 || p == nullptr) alloc_count::detail::Note();
  return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
  alloc_count::detail::Note();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  alloc_count::detail::Note();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  if (alignment == 0 || alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  alloc_count::detail::Note();
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(std::size_t size) noexcept {
  alloc_count::detail::Note();
  return __libc_valloc(size);
}
void* pvalloc(std::size_t size) noexcept {
  alloc_count::detail::Note();
  return __libc_pvalloc(size);
}
}  // extern "C"

// Every form of operator new, counted once here and served by the C library; the library's own
// operator delete (which calls free) releases them.
namespace alloc_count::detail {
inline void* NewOrNull(std::size_t size) {
  Note();
  return __libc_malloc(size ? size : 1);
}
inline void* AlignedNewOrNull(std::size_t size, std::align_val_t alignment) {
  Note();
  return __libc_memalign(static_cast<std::size_t>(alignment), size ? size : 1);
}
}  // namespace alloc_count::detail

void* operator new(std::size_t size) {
  if (void* p = alloc_count::detail::NewOrNull(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = alloc_count::detail::NewOrNull(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return alloc_count::detail::NewOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return alloc_count::detail::NewOrNull(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  if (void* p = alloc_count::detail::AlignedNewOrNull(size, alignment)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  if (void* p = alloc_count::detail::AlignedNewOrNull(size, alignment)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return alloc_count::detail::AlignedNewOrNull(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return alloc_count::detail::AlignedNewOrNull(size, alignment);
}
#endif
