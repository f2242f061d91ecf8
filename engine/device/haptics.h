#pragma once
// Haptic feedback through the device layer. A phone plays the patterns on its motor; the desktop
// has none and records what it was asked for, so that tests and developers can see it.
#include <array>
#include <cstddef>
#include <vector>

namespace engine {

enum class HapticPattern { HeavyImpact, Success };

class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual void Play(HapticPattern pattern) = 0;
};

// Keeps the last kKept patterns it was asked for, oldest first, and a count of every pattern ever
// played, so a run of any length holds a bounded record and a steady game allocates nothing here.
class RecordingHaptics final : public Haptics {
 public:
  static constexpr std::size_t kKept = 64;
  RecordingHaptics() { played_.reserve(kKept); }
  void Play(HapticPattern pattern) override {
    if (played_.size() == kKept) played_.erase(played_.begin());
    played_.push_back(pattern);
    ++counts_[static_cast<std::size_t>(pattern)];
  }
  const std::vector<HapticPattern>& played() const { return played_; }
  long count(HapticPattern pattern) const { return counts_[static_cast<std::size_t>(pattern)]; }
  void Clear() {
    played_.clear();
    counts_ = {};
  }

 private:
  std::vector<HapticPattern> played_;
  std::array<long, 2> counts_{};
};

}  // namespace engine
