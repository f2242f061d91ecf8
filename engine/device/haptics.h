#pragma once
// Haptic feedback through the device layer. A phone plays the patterns on its motor; the desktop
// has none and records what it was asked for, so that tests and developers can see it.
#include <vector>

namespace engine {

enum class HapticPattern { HeavyImpact, Success };

class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual void Play(HapticPattern pattern) = 0;
};

class RecordingHaptics final : public Haptics {
 public:
  void Play(HapticPattern pattern) override { played_.push_back(pattern); }
  const std::vector<HapticPattern>& played() const { return played_; }
  void Clear() { played_.clear(); }

 private:
  std::vector<HapticPattern> played_;
};

}  // namespace engine
