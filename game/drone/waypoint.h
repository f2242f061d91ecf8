#pragma once
// A route a drone can follow: a closed circuit or a single movable point.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace drone {

class Waypoint : public engine::Component {
 public:
  struct RoutePoint {
    engine::Vector3 position{};
    engine::Vector3 direction{};
  };

  virtual bool isCircuit() const = 0;
  // Route positions between the route points nearest to pt1 and pt2, written into `out`
  // (cleared first; no allocation once `out` has room).
  virtual void pointsBetween(engine::Vector3 pt1, engine::Vector3 pt2, int nOfPoints,
                             std::vector<engine::Vector3>& out) = 0;
  // Progress distance of the route point nearest to `position`.
  virtual float getNearestPointTo(engine::Vector3 position) = 0;
  virtual RoutePoint GetRoutePoint(float dist) = 0;
  virtual engine::Vector3 GetRoutePosition(float dist) = 0;
};

}  // namespace drone
