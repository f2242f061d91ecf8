#include "sdk/analytics/main_thread_queue.h"

#include <exception>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace sdk {

void MainThreadQueue::Post(Task task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

bool MainThreadQueue::empty() const {
  std::lock_guard lock(mutex_);
  return tasks_.empty();
}

int MainThreadQueue::Drain() {
  if (draining_) return 0;  // a task that drains again would run tasks out of order
  {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) return 0;
    running_.swap(tasks_);
  }
  draining_ = true;
  int ran = 0;
  for (auto& task : running_) {
    try {
      task();
    } catch (...) {
      engine::Log::Exception(std::current_exception());
    }
    ++ran;
  }
  running_.clear();
  draining_ = false;
  return ran;
}

std::shared_ptr<MainThreadQueue> MainThreadQueue::ForEngine(engine::Engine& engine) {
  // The service holds the queue; the frame hook only looks at it, so a replaced or destroyed queue
  // is never drained through a dangling pointer.
  struct Holder {
    std::shared_ptr<MainThreadQueue> queue;
  };
  if (auto* holder = engine.Get<Holder>()) return holder->queue;
  auto holder = std::make_shared<Holder>();
  holder->queue = std::make_shared<MainThreadQueue>();
  std::weak_ptr<MainThreadQueue> weak = holder->queue;
  engine.Provide(holder);
  engine.AddHook(engine::FramePhase::Events, [weak] {
    if (auto queue = weak.lock()) queue->Drain();
  });
  return holder->queue;
}

}  // namespace sdk
