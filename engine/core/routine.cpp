/*
 * Connects coroutine frames to the routine interface: the promise makes the shared holder that
 * owns its frame, and each advance resumes the frame up to its next suspension. What it yielded
 * stays in the promise until the following advance.
 */
#include "engine/core/routine.h"

#include <stdexcept>
#include <vector>

namespace engine {

void IRoutine::Reset() { throw std::logic_error("not supported"); }

const YieldValue& Routine::Current() const {
  // An empty Routine still has to return a reference, so one static empty value serves them all.
  static const YieldValue kNothing;
  return impl_ ? impl_->Current() : kNothing;
}

namespace detail {

Routine RoutinePromise::get_return_object() {
  return Routine(std::allocate_shared<CoroutineRoutine>(block_pool::Allocator<CoroutineRoutine>{},
                                                        std::coroutine_handle<RoutinePromise>::from_promise(*this)));
}

void ReserveRoutineHolders(std::size_t count) {
  // Holders made and dropped together: their blocks stay on this thread's shelves.
  std::vector<std::shared_ptr<CoroutineRoutine>> held;
  held.reserve(count);
  // The handles are null, so dropping these holders destroys no frame.
  for (std::size_t i = 0; i < count; ++i)
    held.push_back(std::allocate_shared<CoroutineRoutine>(block_pool::Allocator<CoroutineRoutine>{},
                                                          std::coroutine_handle<RoutinePromise>{}));
}

bool CoroutineRoutine::MoveNext() {
  if (!handle_ || handle_.done()) return false;
  handle_.promise().current.Clear();
  handle_.resume();
  // An escaped error leaves the frame at its final suspension, so later calls see done() and
  // return false. The promise lets go of the error before it is rethrown.
  if (auto error = handle_.promise().error) {
    handle_.promise().error = nullptr;
    handle_.promise().current.Clear();
    std::rethrow_exception(error);
  }
  if (handle_.done()) {
    handle_.promise().current.Clear();
    return false;
  }
  return true;
}

}  // namespace detail
}  // namespace engine
