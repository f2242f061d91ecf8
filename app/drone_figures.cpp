/*
 * Reads a drone's live figures and keeps a ring of its controller errors. The sampler looks up the
 * controller and route tracker once, when made, and reads them on each Sample, so the drone and
 * those parts must outlive it. Push files each sample's errors under the same index that names the
 * controller.
 */
#include "app/drone_figures.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "game/drone/drone_movement_controller.h"
#include "game/drone/pid.h"
#include "game/drone/waypoint_progress_tracker.h"

namespace app {

const std::array<const char*, kControllerCount> kControllerNames = {"height", "forward", "lateral",
                                                                    "pitch",  "roll",    "yaw"};

DroneFigureSampler::DroneFigureSampler(engine::GameObject& drone)
    : drone_(drone),
      controller_(drone.GetComponentInChildren<drone::droneMovementController>(true)),
      tracker_(drone.GetComponentInChildren<drone::WaypointProgressTracker>(true)) {}

DroneFigures DroneFigureSampler::Sample() const {
  DroneFigures f;
  const engine::Vector3 here = drone_.transform()->position();
  f.height = here.y;
  if (const auto* body = drone_.GetComponent<engine::Rigidbody>()) f.speed = body->velocity().magnitude();
  if (tracker_ && tracker_->waypoint) f.routeDistance = engine::Vector3::Distance(here, tracker_->getRoutePosition());
  if (controller_) {
    const drone::droneMovementController& c = *controller_;
    // This order must match kControllerNames, since names and errors are paired by index alone.
    const drone::PID* pids[kControllerCount] = {c.yPID.get(), c.zPID.get(), c.xPID.get(),
                                                c.pitchPID.get(), c.rollPID.get(), c.yawPID.get()};
    for (std::size_t i = 0; i < kControllerCount; ++i) f.errors[i] = pids[i] ? pids[i]->lastErr : 0.0f;
  }
  return f;
}

void DroneFigureHistory::Push(const DroneFigures& figures) {
  for (std::size_t i = 0; i < kControllerCount; ++i) errors_[i][static_cast<std::size_t>(next_)] = figures.errors[i];
  next_ = (next_ + 1) % kLength;
  // Once the count stops at kLength, next_ points at the oldest sample, which is what offset()
  // returns.
  if (count_ < kLength) ++count_;
}

float DroneFigureHistory::errorAt(std::size_t controller, int age) const {
  // % keeps the sign in C++: with next_ 0 and age 0, -1 % 240 is -1, and adding 240 gives slot
  // 239.
  const int index = ((next_ - 1 - age) % kLength + kLength) % kLength;
  return errors_[controller][static_cast<std::size_t>(index)];
}

}  // namespace app
