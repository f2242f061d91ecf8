/*
 * Workers sleep on wake_ until forEach publishes a batch under the mutex, then share its indices
 * with the caller through the atomic counter next_.
 */
#include "game/drone/lab/thread_pool.h"

namespace drone {

threadPool::threadPool(int threads) {
  // The caller counts as one thread, so 4 starts three workers and 1 starts none.
  for (int k = 1; k < threads; ++k) workers_.emplace_back([this] { work(); });
}

threadPool::~threadPool() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that a worker about to sleep cannot miss the wake-up.
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void threadPool::runJobs() {
  for (std::size_t i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1)) (*job_)(i);
}

void threadPool::work() {
  unsigned long seen = 0;
  std::unique_lock lock(mutex_);
  while (true) {
    // Comparing with the last batch seen keeps a worker from joining the same one twice.
    wake_.wait(lock, [&] { return stopping_ || batch_ != seen; });
    if (stopping_) return;
    seen = batch_;
    ++busy_;
    lock.unlock();
    runJobs();
    lock.lock();
    if (--busy_ == 0) done_.notify_all();
  }
}

void threadPool::forEach(std::size_t count, const std::function<void(std::size_t)>& job) {
  if (count == 0) return;
  if (workers_.empty() || count == 1) {
    for (std::size_t i = 0; i < count; ++i) job(i);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    job_ = &job;
    count_ = count;
    next_.store(0);
    ++batch_;
  }
  wake_.notify_all();
  runJobs();
  std::unique_lock lock(mutex_);
  // Every index is taken once next_ passes count_; wait for the workers still running one.
  done_.wait(lock, [&] { return busy_ == 0; });
  job_ = nullptr;
}

}  // namespace drone
