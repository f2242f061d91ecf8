/*
 * Routes Bullet's allocations to block_pool and back, storing each block's full size in a header
 * that sits just before the address Bullet receives.
 */
#include "engine/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstring>

#include "engine/core/block_pool.h"

namespace engine::bullet_memory {

namespace {

// Each block carries its size in front, since Bullet gives back only the address.
constexpr std::size_t kHeader = 16;
static_assert(kHeader >= sizeof(std::size_t) && kHeader % alignof(std::max_align_t) == 0);

std::atomic<void (*)(std::size_t)> gObserver{nullptr};

void* Allocate(std::size_t size) {
  // The observer sees the size Bullet asked for, without the header.
  if (auto* observe = gObserver.load(std::memory_order_relaxed)) observe(size);
  // A request for 100 bytes takes 116 from the pool, and Free later reads that same 116 back.
  const std::size_t whole = size + kHeader;
  auto* raw = static_cast<unsigned char*>(block_pool::Allocate(whole));
  std::memcpy(raw, &whole, sizeof whole);
  return raw + kHeader;
}

void Free(void* block) {
  if (!block) return;
  unsigned char* raw = static_cast<unsigned char*>(block) - kHeader;
  std::size_t whole = 0;
  std::memcpy(&whole, raw, sizeof whole);
  block_pool::Free(raw, whole);
}

}  // namespace

void Install() {
  // The static's initializer runs once, so repeated calls register nothing again.
  static const bool installed = [] {
    btAlignedAllocSetCustom(Allocate, Free);
    return true;
  }();
  (void)installed;
}

void SetObserver(void (*observer)(std::size_t)) { gObserver.store(observer, std::memory_order_relaxed); }

}  // namespace engine::bullet_memory
