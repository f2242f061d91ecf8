#pragma once
// The bases of the tuning managers and their drone individuals.
//
// An individual (`OptimizationBehaviour`) is a component on a tunable drone. It installs its gains
// in the drone's flight controller, flies its own copy of a route, and keeps its life figures: the
// distance its route point advanced and the summed distance of the drone from that point, one
// sample per frame. Its manager (`OptimizationManager`) hands out serial numbers, the lifetime and
// receives its report.
#include <memory>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"
#include "game/drone/drone_movement_controller.h"
#include "game/drone/pid.h"

namespace engine {
class GameObject;
}

namespace drone {

class OptimizationBehaviour;
class WaypointProgressTracker;

class OptimizationManager : public engine::Component {
 public:
  // A result an individual may report (the genetic manager ignores it).
  virtual void setExperimentResult(float fitness, bool naturalDeath) = 0;
  // Enables the individual's behaviour, which starts its life.
  void activeDrone(OptimizationBehaviour& opt);
  // The next serial number of an individual, from 1.
  virtual int takeId() { return idNr++; }

  int idNr = 1;
};

class OptimizationBehaviour : public engine::Component, public GainSource {
 public:
  // Life bookkeeping.
  int getID() const { return id; }
  float getAge() const { return age; }
  void setLifeTime(float lt) { lifeTime = lt; }
  bool isOldDead() const { return age > lifeTime; }
  // Strayed more than maxDistance from the route point, or sank below height 1.
  bool hasToBeKilled() const;
  void setFather(OptimizationManager* om) { father = om; }

  virtual float fitness() = 0;
  virtual std::span<const float> getKeys() const = 0;
  virtual void setKeys(std::span<const float> ks, engine::GameObject& waypoint) = 0;
  virtual void setInitialKs(engine::GameObject& waypoint) = 0;

  // Six fresh controllers from the gains record in the flight controller on the same drone, its
  // cascade constants, and a copy of the route template at the drone's position + (2, 6, 2) for the
  // route follower to follow.
  void writeKeysOnDMC(std::span<const float> myVals, engine::GameObject& waypointCircuit);
  // The route follower's current point (the drone's own position while it follows nothing).
  engine::Vector3 currentRoutePoint();
  // Takes the next serial number, hides the body if asked, keeps the lifetime, sets both route points.
  void startOperations(float lifeTime, bool hidebody, engine::Vector3 r);
  // One frame of life: age, the route point's advance and the drone's distance from it.
  void updateOperations(engine::Vector3 r);
  // Removes the route copy and the drone from the scene.
  void removeFromScene();
  bool isDead() const { return dead_; }

  std::shared_ptr<PID> yawPID, rollPID, pitchPID, yPID, zPID, xPID;
  int id = 0;
  float age = 0;
  float lifeTime = 0;
  float maxDistance = 10;
  engine::Ref<OptimizationManager> father;
  engine::Ref<droneMovementController> dmc;
  engine::Ref<WaypointProgressTracker> wpt;
  engine::Ref<engine::GameObject> spawnedWaypoint;
  engine::Vector3 lastroutePosition{};
  engine::Vector3 routePosition{};
  float distanceMade = 0;
  float accumulatedDistanceFromRoutePosition = 0;

 protected:
  OptimizationBehaviour() = default;
  OptimizationBehaviour(const OptimizationBehaviour& o);
  bool dead_ = false;

 private:
  void findParts();
  static void hideBody(engine::GameObject& drone);
};

}  // namespace drone
