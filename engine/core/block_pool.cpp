#include "engine/core/block_pool.h"

#include <algorithm>
#include <array>
#include <bit>

namespace engine::block_pool {

namespace {

static_assert(alignof(std::max_align_t) <= kGranule && kFineLargest % kGranule == 0);
static_assert(std::has_single_bit(kFineLargest) && std::has_single_bit(kLargest) && kLargest > kFineLargest);

constexpr std::size_t kFineClasses = kFineLargest / kGranule;
constexpr std::size_t kFineShift = std::bit_width(kFineLargest) - 1;
constexpr std::size_t kClasses = kFineClasses + (std::bit_width(kLargest) - 1 - kFineShift);

struct FreeBlock {
  FreeBlock* next;
};

std::size_t ClassOf(std::size_t size) {
  if (size <= kFineLargest) return (size + kGranule - 1) / kGranule - 1;
  return kFineClasses + (std::bit_width(size - 1) - 1 - kFineShift);
}

std::size_t ClassBytes(std::size_t c) {
  return c < kFineClasses ? (c + 1) * kGranule : kFineLargest << (c - kFineClasses + 1);
}

// One thread's kept blocks, by size class; given back to the global allocator when the thread ends.
// Blocks given back after that (by objects destroyed later in the thread's exit) go straight to
// the global allocator. Blocks given back by another thread than their maker's count as out on
// the maker's shelves and are not taken off the keeper's (whose count stays at zero).
thread_local constinit bool shelvesGone = false;

struct Shelf {
  FreeBlock* head = nullptr;
  std::size_t waiting = 0;
  std::size_t out = 0;
  std::size_t busiest = 0;
};

struct Shelves {
  std::array<Shelf, kClasses> byClass{};
  ~Shelves() {
    shelvesGone = true;
    for (Shelf& s : byClass)
      while (s.head) {
        FreeBlock* b = s.head;
        s.head = b->next;
        ::operator delete(b);
      }
  }
};

thread_local Shelves shelves;

void Put(Shelf& s, void* block) {
  auto* b = static_cast<FreeBlock*>(block);
  b->next = s.head;
  s.head = b;
  ++s.waiting;
}

void TopUp(std::size_t c, std::size_t count) {
  Shelf& s = shelves.byClass[c];
  while (s.waiting < count) Put(s, ::operator new(ClassBytes(c)));
}

}  // namespace

std::size_t BlockSize(std::size_t size) {
  if (size == 0) size = 1;
  return size > kLargest ? size : ClassBytes(ClassOf(size));
}

void* Allocate(std::size_t size) {
  if (size == 0) size = 1;
  if (size > kLargest || shelvesGone) return ::operator new(size);
  const std::size_t c = ClassOf(size);
  Shelf& s = shelves.byClass[c];
  s.busiest = std::max(s.busiest, ++s.out);
  if (FreeBlock* b = s.head) {
    s.head = b->next;
    --s.waiting;
    return b;
  }
  return ::operator new(ClassBytes(c));
}

void Free(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size == 0) size = 1;
  if (size > kLargest || shelvesGone) {
    ::operator delete(block);
    return;
  }
  Shelf& s = shelves.byClass[ClassOf(size)];
  if (s.out > 0) --s.out;
  Put(s, block);
}

void Reserve(std::size_t size, std::size_t count) {
  if (size == 0) size = 1;
  if (size > kLargest || shelvesGone) return;
  TopUp(ClassOf(size), count);
}

void KeepRoomAhead() {
  if (shelvesGone) return;
  for (std::size_t c = 0; c < kClasses; ++c) {
    const Shelf& s = shelves.byClass[c];
    const std::size_t bytes = ClassBytes(c);
    const bool spareAnyway = bytes <= kSpareUpTo;
    std::size_t room = s.busiest > 0 ? kRoomFactor * s.busiest + kSpareBlocks : 0;
    if (spareAnyway) room = std::max(room, kSpareBlocks);
    if (room > s.out) TopUp(c, room - s.out);
  }
}

ClassState StateOf(std::size_t size) {
  if (size == 0) size = 1;
  if (size > kLargest) return {};
  const Shelf& s = shelves.byClass[ClassOf(size)];
  return {s.out, s.waiting, s.busiest};
}

}  // namespace engine::block_pool
