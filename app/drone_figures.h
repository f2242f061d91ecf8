#pragma once
// The live figures of one drone that the developer panel shows, and a short history of them for
// the panel's plots. Sampling reads the drone's parts as they are; the history is a fixed ring, so
// keeping it up allocates nothing once made.
#include <array>
#include <cstddef>

namespace engine {
class GameObject;
}

namespace drone {
class droneMovementController;
class WaypointProgressTracker;
}  // namespace drone

namespace app {

// The six controllers of the cascade, in the order the panel lists them.
constexpr std::size_t kControllerCount = 6;
extern const std::array<const char*, kControllerCount> kControllerNames;

struct DroneFigures {
  float height = 0;         // m above the ground plane
  float speed = 0;          // m/s of the body
  float routeDistance = 0;  // m from the drone to the point its route follower aims at
  std::array<float, kControllerCount> errors{};  // each controller's last sampled error
};

// Reads the figures of `drone` (an object made by the sandbox's drone template). Missing parts
// leave their figures at zero.
class DroneFigureSampler {
 public:
  explicit DroneFigureSampler(engine::GameObject& drone);
  DroneFigures Sample() const;

 private:
  engine::GameObject& drone_;
  drone::droneMovementController* controller_ = nullptr;
  drone::WaypointProgressTracker* tracker_ = nullptr;
};

// The last `kLength` samples of each figure, oldest first from `offset()`, for ring-aware plots.
class DroneFigureHistory {
 public:
  static constexpr int kLength = 240;  // four seconds at sixty frames a second

  void Push(const DroneFigures& figures);
  int count() const { return count_; }
  // Index of the oldest sample in each series once the ring is full (0 before).
  int offset() const { return count_ < kLength ? 0 : next_; }
  const float* errors(std::size_t controller) const { return errors_[controller].data(); }
  // The `age`-th newest error of a controller (0 the newest); `age` below count().
  float errorAt(std::size_t controller, int age) const;

 private:
  std::array<std::array<float, kLength>, kControllerCount> errors_{};
  int next_ = 0;
  int count_ = 0;
};

}  // namespace app
