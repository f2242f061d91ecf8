#pragma once
// Bullet's memory. Every block Bullet asks for (bodies, shapes, broadphase entries, tree nodes,
// contact algorithms, its growing arrays) comes from the engine's recycled blocks, so bodies that
// come and go in steady play (pooled bullets re-entering the world, pairs that appear and vanish)
// reuse what earlier ones gave back instead of calling the global allocator. Installed once for
// the process before main runs, ahead of any Bullet object.
#include <cstddef>

namespace engine::bullet_memory {

// Routes Bullet's allocations through the recycled blocks; idempotent.
void Install();

// Calls `observer` with the size of every block Bullet asks for from now on, until it is set to
// null; for tests and benchmarks that count what Bullet requests.
void SetObserver(void (*observer)(std::size_t));

}  // namespace engine::bullet_memory
