#pragma once
// A member that a copy of its owner starts without: schedulers, handles, callbacks and other state
// of one live instance. Wrapping such members lets a component keep the implicit copy constructor,
// which copies every authored field and re-links every reference with no hand-kept list.

namespace engine {

template <class T>
struct FreshOnCopy {
  T value{};
  FreshOnCopy() = default;
  FreshOnCopy(const FreshOnCopy&) {}
  FreshOnCopy& operator=(const FreshOnCopy&) { return *this; }
  FreshOnCopy(FreshOnCopy&&) = default;
  FreshOnCopy& operator=(FreshOnCopy&&) = default;
};

}  // namespace engine
