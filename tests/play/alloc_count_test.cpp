// The allocation counter sees every way into the heap, once each, on the counting thread only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <malloc.h>
#include <new>
#include <thread>
#include <vector>

#include "tools/alloc_count/alloc_count.h"

namespace {

// Through volatile pointers, so the optimiser cannot pair and drop an allocation and its release.
void* (*volatile g_malloc)(std::size_t) = &std::malloc;
// Each entry point is called through a volatile pointer of its own, so the call has to happen at
// run time and the counter sees the C function itself, not something the compiler put in its
// place.
void* (*volatile g_calloc)(std::size_t, std::size_t) = &std::calloc;
void* (*volatile g_realloc)(void*, std::size_t) = &std::realloc;
void* (*volatile g_aligned)(std::size_t, std::size_t) = &std::aligned_alloc;
void* (*volatile g_memalign)(std::size_t, std::size_t) = &memalign;
int (*volatile g_posix_memalign)(void**, std::size_t, std::size_t) = &posix_memalign;
void (*volatile g_free)(void*) = &std::free;
void* (*volatile g_new)(std::size_t) = &::operator new;
void* (*volatile g_newArray)(std::size_t) = &::operator new[];
// Operator new is overloaded, so the declared type of the pointer picks the form: the nothrow one
// here, the aligned ones in the two pointers below.
void* (*volatile g_newNothrow)(std::size_t, const std::nothrow_t&) noexcept = &::operator new;
void* (*volatile g_newAligned)(std::size_t, std::align_val_t) = &::operator new;
void* (*volatile g_newArrayAligned)(std::size_t, std::align_val_t) = &::operator new[];

// The thread sanitizer's allocator reports no allocation hook for the aligned C entry points, and
// its realloc to size 0 hands out a fresh block: those cases are not checked under it.
#if defined(__SANITIZE_THREAD__)
constexpr bool kAlignedCFormsReported = false;
#else
// Elsewhere the aligned cases run, and so does the check on realloc to size 0, which hangs on the
// same flag.
constexpr bool kAlignedCFormsReported = true;
#endif

// Runs f with the count at zero and returns what this thread allocated meanwhile. The count is
// read after Stop, which leaves it standing. Whatever f does on this thread is included, its own
// assertions too.
template <class F>
long Counted(F&& f) {
  alloc_count::Reset();
  alloc_count::Start();
  f();
  alloc_count::Stop();
  return alloc_count::Count();
}

TEST(AllocCountTest, EveryEntryPointCountsOnce) {
  // One way into the heap. The run member is a plain function pointer, so its lambdas can capture
  // nothing. Each run releases what it took, so an expected 1 also shows that the release is not
  // counted.
  struct Case {
    const char* what;
    long expected;
    void (*run)();
    bool checked = true;
  };
  const Case cases[] = {
      {"malloc", 1, [] { g_free(g_malloc(24)); }},
      {"calloc", 1, [] { g_free(g_calloc(3, 8)); }},
      {"realloc of nothing", 1, [] { g_free(g_realloc(nullptr, 40)); }},
      {"aligned_alloc", 1, [] { g_free(g_aligned(64, 128)); }, kAlignedCFormsReported},
      {"memalign", 1, [] { g_free(g_memalign(64, 100)); }, kAlignedCFormsReported},
      {"posix_memalign", 1,
       [] {
         void* p = nullptr;
         // A failed ASSERT here returns from the lambda only; Counted still goes on to Stop.
         ASSERT_EQ(g_posix_memalign(&p, 64, 100), 0);
         g_free(p);
       },
       kAlignedCFormsReported},
      {"new", 1, [] { ::operator delete(g_new(8)); }},
      {"new[]", 1, [] { ::operator delete[](g_newArray(33)); }},
      {"nothrow new", 1, [] { ::operator delete(g_newNothrow(8, std::nothrow)); }},
      {"aligned new", 1, [] { ::operator delete(g_newAligned(128, std::align_val_t{128}), std::align_val_t{128}); }},
      {"aligned new[]", 1,
       [] { ::operator delete[](g_newArrayAligned(256, std::align_val_t{64}), std::align_val_t{64}); }},
      {"a new-expression", 1,
       [] {
         std::vector<int>* volatile kept = new std::vector<int>;  // kept: the pair cannot be elided
         delete kept;
       }},
      {"nothing", 0, [] {}},
  };
  for (const Case& c : cases)
    if (c.checked) {
      // The case name is printed on failure, as the loop shares one line among all cases.
      EXPECT_EQ(Counted(c.run), c.expected) << c.what;
    }
}

TEST(AllocCountTest, ReallocToNothingFreesAndCountsNothing) {
  if (kAlignedCFormsReported) {
    void* p = g_malloc(32);
    // Realloc to size 0 has already released p, so no free follows. The inner EXPECT_EQ runs while
    // counting is on, so it must not allocate when it passes.
    EXPECT_EQ(Counted([&] { EXPECT_EQ(g_realloc(p, 0), nullptr); }), 0);
  }
  void* q = g_malloc(32);
  // Captured by reference, because growing from 32 to 4096 bytes may move the block and the free
  // below needs the new address.
  EXPECT_EQ(Counted([&] { q = g_realloc(q, 4096); }), 1) << "growing asks for memory";
  g_free(q);
}

TEST(AllocCountTest, CountsOnlyTheCountingThreadAndOnlyWhileOn) {
  alloc_count::Reset();
  alloc_count::Start();
  // Counting is on in the main thread, yet the new thread sees it off and its ten allocations
  // leave its own count at 0: both the switch and the count belong to a thread.
  std::thread other([] {
    EXPECT_FALSE(alloc_count::Counting());
    for (int i = 0; i < 10; ++i) g_free(g_malloc(16));
    EXPECT_EQ(alloc_count::Count(), 0);
  });
  other.join();
  const long afterThread = alloc_count::Count();  // starting the thread itself may allocate here
  alloc_count::Stop();
  g_free(g_malloc(16));
  EXPECT_EQ(alloc_count::Count(), afterThread) << "nothing counted while off";
  // Started again without a Reset, so the count carries on from afterThread and the single malloc
  // makes it one more.
  alloc_count::Start();
  g_free(g_malloc(16));
  alloc_count::Stop();
  EXPECT_EQ(alloc_count::Count(), afterThread + 1);
}

TEST(AllocCountTest, RecordsTheStacksAllocationsComeFrom) {
  alloc_count::ClearSites();
  alloc_count::RecordSites(true);
  const long n = Counted([] {
    for (int i = 0; i < 5; ++i) g_free(g_malloc(8));
    g_free(g_calloc(1, 8));
  });
  // Recording stops before the checks, so the sites hold only what the counted lambda did.
  alloc_count::RecordSites(false);
  EXPECT_EQ(n, 6);
  alloc_count::Site sites[4];
  const int found = alloc_count::TopSites(sites, 4);
  // Six allocations make two sites, because the five passes of the loop share one call stack.
  // TopSites returns the number of sites it filled in, the most frequent first: 5, then 1.
  ASSERT_EQ(found, 2) << "the loop's malloc and the calloc";
  EXPECT_EQ(sites[0].count, 5);
  EXPECT_EQ(sites[1].count, 1);
  EXPECT_GT(sites[0].depth, 0);
  alloc_count::ClearSites();
  EXPECT_EQ(alloc_count::TopSites(sites, 4), 0);
}

}  // namespace
