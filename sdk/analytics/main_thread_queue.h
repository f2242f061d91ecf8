#pragma once
// Hands work from background threads back to the main (frame) thread.
//
// Any thread may Post a task; the main thread runs the tasks in the order they were posted when it
// drains the queue. The queue of an engine is drained at the start of every frame, before input,
// so a result finished on a worker is seen by game code one frame later at the latest.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {
class Engine;
}

namespace sdk {

class MainThreadQueue {
 public:
  using Task = std::function<void()>;

  // Thread-safe.
  void Post(Task task);
  // Main thread: runs, in order, every task posted before the call; tasks they post wait for the
  // next drain. Returns how many ran. A task that throws is logged; the others still run.
  int Drain();
  // Thread-safe.
  bool empty() const;

  // The queue the engine drains at the start of each frame; created (and provided as a service of
  // the engine) on first use.
  static std::shared_ptr<MainThreadQueue> ForEngine(engine::Engine& engine);

 private:
  mutable std::mutex mutex_;
  std::vector<Task> tasks_;
  std::vector<Task> running_;  // kept between drains so that a drain does not allocate
  bool draining_ = false;      // main thread only
};

}  // namespace sdk
