#pragma once
// A path of points (its children, in order, closed into a loop) and a follower that moves an
// object along it at a constant speed, facing the way it goes.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

class WaypointPath : public ComponentBase<WaypointPath> {
 public:
  bool looped = true;
  // The world positions of the path's points (its children in order).
  void Points(std::vector<Vector3>& out) const;
  // Length of the polyline through `points` (closed when looped).
  static float Length(const std::vector<Vector3>& points, bool looped);
  // Position and direction at `distance` along the polyline (wrapping when looped).
  static void Evaluate(const std::vector<Vector3>& points, bool looped, float distance, Vector3& position,
                       Vector3& direction);
};

class PathFollower : public ComponentBase<PathFollower> {
 public:
  Ref<WaypointPath> path;
  float speed = 2;        // metres per second of scaled time
  float distance = 0;     // how far along the path

  void Update() override;

 private:
  std::vector<Vector3> points_;  // reused every frame
};

}  // namespace engine
