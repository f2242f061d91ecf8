#pragma once
// Routines: resumable procedures with an advance / current-value interface.
//
// A routine is advanced with MoveNext(): true while it is suspended, false once it has ended.
// Current() is what it suspended with: nothing (wait for the next frame), another routine (run it
// as a child), or a non-routine YieldInstruction (an engine wait, an asynchronous operation, a
// tween-completion object, ...). Schedulers decide what each kind means.
//
// Routines are written as C++20 coroutines returning `Routine`:
//
//   engine::Routine CoBlink() {
//     co_yield nullptr;            // next frame
//     co_yield CoOther();          // run a child routine
//     co_yield std::make_shared<engine::WaitForSeconds>(1.0f);
//   }
//
// or by hand, by deriving from IRoutine.
#include <coroutine>
#include <cstddef>
#include <exception>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/core/block_pool.h"

namespace engine {

class IRoutine;
using RoutineRef = std::shared_ptr<IRoutine>;

// A non-routine object a routine may suspend with.
class YieldInstruction {
 public:
  virtual ~YieldInstruction() = default;
  // True while whoever honours this instruction should keep the routine waiting.
  virtual bool KeepWaiting() const { return false; }
  // True for an asynchronous operation (a load request); such an object holds the routine until done.
  virtual bool IsAsyncOperation() const { return false; }
};
using YieldInstructionRef = std::shared_ptr<YieldInstruction>;

// What a routine suspended with.
class YieldValue {
 public:
  YieldValue() = default;
  YieldValue(std::nullptr_t) {}
  YieldValue(RoutineRef routine) : routine_(std::move(routine)) {}
  YieldValue(YieldInstructionRef instruction) : instruction_(std::move(instruction)) {}

  bool IsNothing() const { return !routine_ && !instruction_; }
  const RoutineRef& routine() const { return routine_; }
  YieldInstruction* instruction() const { return instruction_.get(); }
  void Clear() {
    routine_.reset();
    instruction_.reset();
  }

 private:
  RoutineRef routine_;
  YieldInstructionRef instruction_;
};

// The advance / current-value interface every routine offers.
class IRoutine {
 public:
  virtual ~IRoutine() = default;
  virtual bool MoveNext() = 0;
  virtual const YieldValue& Current() const = 0;
  // Routines cannot be restarted; this always throws std::logic_error("not supported").
  virtual void Reset();
  // A name for log lines ("[None]" is reserved for "no routine").
  virtual std::string_view TypeName() const { return "Routine"; }
};

class Routine;

namespace detail {
struct RoutinePromise;
}

// Names the coroutine it is awaited in, for log lines; does not suspend.
struct RoutineName {
  std::string_view name;
};

// A routine handle with shared ownership. Functions that are coroutines return this type.
class Routine {
 public:
  using promise_type = detail::RoutinePromise;

  Routine() = default;
  Routine(std::nullptr_t) {}
  Routine(RoutineRef impl) : impl_(std::move(impl)) {}
  template <class T>
    requires std::is_base_of_v<IRoutine, T>
  Routine(std::shared_ptr<T> impl) : impl_(std::move(impl)) {}

  bool MoveNext() { return impl_ ? impl_->MoveNext() : false; }
  const YieldValue& Current() const;
  explicit operator bool() const { return static_cast<bool>(impl_); }
  const RoutineRef& ref() const { return impl_; }
  operator RoutineRef() const { return impl_; }

 private:
  RoutineRef impl_;
};

namespace detail {

struct RoutinePromise {
  // Frames come from recycled blocks: a routine started every frame allocates nothing in steady use.
  static void* operator new(std::size_t size) { return block_pool::Allocate(size); }
  static void operator delete(void* frame, std::size_t size) noexcept { block_pool::Free(frame, size); }

  YieldValue current;
  std::exception_ptr error;
  std::string_view name = "Routine";

  Routine get_return_object();
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void unhandled_exception() noexcept { error = std::current_exception(); }

  std::suspend_always yield_value(std::nullptr_t) noexcept {
    current.Clear();
    return {};
  }
  std::suspend_always yield_value(Routine child) noexcept {
    current = YieldValue(child.ref());
    return {};
  }
  std::suspend_always yield_value(RoutineRef child) noexcept {
    current = YieldValue(std::move(child));
    return {};
  }
  template <class T>
    requires std::is_base_of_v<YieldInstruction, T>
  std::suspend_always yield_value(std::shared_ptr<T> instruction) noexcept {
    current = YieldValue(YieldInstructionRef(std::move(instruction)));
    return {};
  }
  template <class T>
    requires std::is_base_of_v<IRoutine, T>
  std::suspend_always yield_value(std::shared_ptr<T> child) noexcept {
    current = YieldValue(RoutineRef(std::move(child)));
    return {};
  }

  auto await_transform(RoutineName n) noexcept {
    name = n.name;
    return std::suspend_never{};
  }
};

// IRoutine over a C++20 coroutine frame; owns and destroys the frame.
class CoroutineRoutine final : public IRoutine {
 public:
  explicit CoroutineRoutine(std::coroutine_handle<RoutinePromise> h) : handle_(h) {}
  ~CoroutineRoutine() override {
    if (handle_) handle_.destroy();
  }
  CoroutineRoutine(const CoroutineRoutine&) = delete;
  CoroutineRoutine& operator=(const CoroutineRoutine&) = delete;

  // Runs to the next suspension. An error raised inside ends the routine and leaves this call;
  // every later call returns false.
  bool MoveNext() override;
  const YieldValue& Current() const override { return handle_.promise().current; }
  std::string_view TypeName() const override { return handle_.promise().name; }

 private:
  std::coroutine_handle<RoutinePromise> handle_;
};

// Fills this thread's recycled blocks with room for `count` routine holders, so that running up
// to that many routines at once allocates nothing for their holders.
void ReserveRoutineHolders(std::size_t count);

}  // namespace detail

// Makes a routine inside an ordinary function call, for handing it straight to co_yield:
//
//   co_yield engine::MakeRoutine([&] { return list->CoOpen(data, [&data](GunType g) { ... }); });
//
// GCC 12 destroys twice a temporary with a destructor that is made inside a co_yield operand, such
// as a capturing lambda passed to a routine or the std::function it becomes. Made in `make`'s body
// instead, those temporaries belong to an ordinary call and are destroyed once. `make` itself is
// such a temporary, so it may hold nothing to destroy: capture by reference only.
template <class Make>
  requires std::is_invocable_r_v<Routine, Make&>
Routine MakeRoutine(Make make) {
  static_assert(std::is_trivially_destructible_v<Make>,
                "made inside a co_yield operand, the maker must capture by reference only");
  return make();
}

}  // namespace engine
