#pragma once
// In-game advertising: placements inside the level scene. The service is started once at start-up.
#include <string>
#include <vector>

namespace sdk {

class InGameAds {
 public:
  virtual ~InGameAds() = default;
  // Starts the service; later calls do nothing.
  virtual void Start() = 0;
  virtual bool started() const = 0;
};

// Desktop implementation: nothing to reach; it records that it was started.
class DesktopInGameAds final : public InGameAds {
 public:
  void Start() override {
    if (!started_) ++startCalls_;
    started_ = true;
  }
  bool started() const override { return started_; }
  int startCalls() const { return startCalls_; }

 private:
  bool started_ = false;
  int startCalls_ = 0;
};

}  // namespace sdk
