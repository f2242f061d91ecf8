#include "engine/core/block_pool.h"

#include <array>

namespace engine::block_pool {

namespace {

static_assert(alignof(std::max_align_t) <= kGranule && kLargest % kGranule == 0);

struct FreeBlock {
  FreeBlock* next;
};

// One thread's kept blocks, by size class; given back to the global allocator when the thread ends.
// Blocks given back after that (by objects destroyed later in the thread's exit) go straight to
// the global allocator.
thread_local constinit bool shelvesGone = false;

struct Shelves {
  std::array<FreeBlock*, kLargest / kGranule> heads{};
  ~Shelves() {
    shelvesGone = true;
    for (FreeBlock*& head : heads)
      while (head) {
        FreeBlock* b = head;
        head = b->next;
        ::operator delete(b);
      }
  }
};

thread_local Shelves shelves;

std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

}  // namespace

void* Allocate(std::size_t size) {
  if (size == 0) size = 1;
  if (size > kLargest || shelvesGone) return ::operator new(size);
  const std::size_t c = ClassOf(size);
  if (FreeBlock* b = shelves.heads[c]) {
    shelves.heads[c] = b->next;
    return b;
  }
  return ::operator new((c + 1) * kGranule);
}

void Free(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size == 0) size = 1;
  if (size > kLargest || shelvesGone) {
    ::operator delete(block);
    return;
  }
  const std::size_t c = ClassOf(size);
  auto* b = static_cast<FreeBlock*>(block);
  b->next = shelves.heads[c];
  shelves.heads[c] = b;
}

}  // namespace engine::block_pool
