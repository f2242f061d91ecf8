#pragma once
// A closed circuit through the marker objects below it (taken in name order), smoothed into a
// uniform Catmull-Rom spline and measured by the straight-segment arc length between markers.
// The positions and distances are cached once, when the circuit comes to life with more than one
// marker; markers added or removed later change `Waypoints()` but not the cache.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/drone/waypoint.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace drone {

class WaypointCircuit : public engine::ComponentBase<WaypointCircuit, Waypoint> {
 public:
  static constexpr int digitsNumber = 3;

  struct WaypointList {
    WaypointCircuit* circuit = nullptr;
    std::vector<engine::Transform*> items;
  };
  // Orders marker transforms by name.
  struct TransformNameComparer {
    bool operator()(const engine::Transform* a, const engine::Transform* b) const;
  };

  void Awake() override;

  bool isCircuit() const override { return true; }
  void pointsBetween(engine::Vector3 pt1, engine::Vector3 pt2, int nOfPoints,
                     std::vector<engine::Vector3>& out) override;
  float getNearestPointTo(engine::Vector3 position) override;
  RoutePoint GetRoutePoint(float dist) override;
  engine::Vector3 GetRoutePosition(float dist) override;

  // The markers, re-read from the children and sorted by name on every call.
  std::vector<engine::Transform*> Waypoints() const;
  float getLength();
  float getTotalLengthOfCircuit() const { return distances.empty() ? 0.0f : distances.back(); }
  // Rebuilds the position and distance cache from the current markers.
  void CachePositionsAndDistances();
  // Puts the circuit, sampled about 1 m apart, on the polyline of the same object (if any).
  void drawCircuit();
  bool hasCache() const { return !distances.empty(); }

  // Places a copy of the marker template at `pt` as the newest marker ("Waypoint 002", ...).
  void addPointAtTheEndOfTheCircuit(engine::Vector3 pt);
  // Removes the oldest marker that was added by number.
  void cleanOldestWaypoint();
  static std::string toStringOfXdigits(int number);

  engine::Ref<engine::GameObject> waypointCircuitSinglePoint;
  WaypointList waypointList;
  int numPoints = 0;
  std::vector<engine::Vector3> points;
  std::vector<float> distances;
  float editorVisualisationSubsteps = 100;
  float Length = 0;
  int actualChildrenIndx = 2;
  int minChildrenIndx = 0;
  // The last spline evaluation.
  int p0n = 0, p1n = 0, p2n = 0, p3n = 0;
  float i = 0;
  engine::Vector3 P0{}, P1{}, P2{}, P3{};

 private:
  float SampleStep();
  float WrapDistance(float dist);
  // The scan samples (s, position at s + 1) depend only on the cache: computed once per cache.
  void EnsureSamples();
  struct Sample {
    float s;
    engine::Vector3 position;
  };
  std::vector<Sample> samples_;
  float samplesLength_ = -1;
  float samplesSubsteps_ = -1;
};

}  // namespace drone
