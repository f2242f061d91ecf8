#pragma once
// A small pool of worker threads for independent jobs. `forEach(n, job)` runs job(0) ... job(n - 1)
// on the workers and the calling thread together and returns when all are done; which thread runs
// which index is not fixed, so jobs must not depend on each other. With one thread everything runs
// on the caller.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace drone {

class threadPool {
 public:
  explicit threadPool(int threads);
  ~threadPool();
  threadPool(const threadPool&) = delete;
  threadPool& operator=(const threadPool&) = delete;

  int threads() const { return static_cast<int>(workers_.size()) + 1; }
  void forEach(std::size_t count, const std::function<void(std::size_t)>& job);

 private:
  void work();
  void runJobs();

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(std::size_t)>* job_ = nullptr;
  std::size_t count_ = 0;
  std::atomic<std::size_t> next_{0};
  std::size_t busy_ = 0;        // workers inside the current batch
  unsigned long batch_ = 0;     // grows with every forEach
  bool stopping_ = false;
};

}  // namespace drone
