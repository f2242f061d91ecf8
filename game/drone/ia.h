#pragma once
// Base of drones that fly routes of their own: at creation it gives the drone a copy of a circuit
// and a copy of a single point (placed wpHeight above the drone) and starts it on the single point;
// derived components switch between the two and move or extend them.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"

namespace engine {
class GameObject;
}

namespace drone {

class WaypointCircuit;
class singlePoint;
class WaypointProgressTracker;

class IA : public engine::ComponentBase<IA> {
 public:
  IA() = default;
  // A copy keeps the templates and settings; it makes its own route copies when it comes to life.
  IA(const IA& o);

  void Awake() override;
  void OnDestroy() override;

  void setNrOfPointsInCircuit(int pts) { maxDotsQty = pts; }
  void addPointToCircuit(engine::Vector3 p);
  engine::Vector3 getSinglePointPosition() const;
  void moveSinglePoint(engine::Vector3 v);
  void setSinglePointPosition(engine::Vector3 v);
  void lockSinglePoint();
  void unlockSinglePoint();
  void setSinglePointcommandResponsive(bool b);
  void setDistanceOfPointToLookAt(float f);
  void switchToSinglePoint();
  void switchToCircuit();
  bool hasDoneAllTheCircuit() const { return false; }
  void needToRecalculateDistanceFromCircuit();
  float getDistanceFromRoutePoint();

  engine::Ref<engine::GameObject> baseWaypointCircuit;
  engine::Ref<WaypointCircuit> usedWaypoint;
  engine::Ref<engine::GameObject> singlePointObject;
  engine::Ref<singlePoint> usedSinglePoint;
  engine::Ref<WaypointProgressTracker> myWpPrTrk;
  float wpHeight = 3;
  int actualDotsQty = 0;
  int maxDotsQty = 15;
};

}  // namespace drone
