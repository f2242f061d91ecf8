#pragma once
// A subscribable event of an outside service: handlers are called in subscription order, on the
// thread that raises the event (the frame thread for every service of this game).
#include <functional>
#include <utility>
#include <vector>

namespace sdk {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  // Returns an id for Unsubscribe.
  int Subscribe(Handler handler) {
    handlers_.push_back({++lastId_, std::move(handler)});
    return lastId_;
  }
  void Unsubscribe(int id) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
      if (it->id == id) {
        handlers_.erase(it);
        return;
      }
  }
  // Raised by the service. A handler may unsubscribe itself or others while the event runs.
  void Invoke(Args... args) const {
    const auto snapshot = handlers_;
    for (const auto& h : snapshot)
      if (h.handler) h.handler(args...);
  }
  size_t count() const { return handlers_.size(); }

 private:
  struct Entry {
    int id;
    Handler handler;
  };
  std::vector<Entry> handlers_;
  int lastId_ = 0;
};

}  // namespace sdk
