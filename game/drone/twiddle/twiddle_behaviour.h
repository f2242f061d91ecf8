#pragma once
// A twiddle individual: a drone that flies its own copy of a route template with a given gains record
// for a lifetime, keeps the tally of its flight and reports its score once, when it dies: killed as soon
// as it strays more than maxDistance from its route point or sinks below 1 m (a fiftieth of the score
// counts then), else naturally once its age passes its lifetime.
#include <span>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"
#include "game/drone/drone_movement_controller.h"

namespace drone {

class WaypointProgressTracker;

// Whoever collects the individuals' reports.
class twiddleResultSink {
 public:
  virtual ~twiddleResultSink() = default;
  virtual void setExperimentResult(float fitness, bool naturalDeath) = 0;
};

class twiddleBehaviour : public engine::ComponentBase<twiddleBehaviour>, public GainSource {
 public:
  static constexpr float minFitness = -5000, maxFitness = 5000;

  void Start() override;
  void Update() override;

  // Installs the gains record in the drone's flight controller and gives the drone its own copy of the
  // route template, placed at the drone's position plus (2, 6, 2).
  void setKeys(std::span<const float> ks, engine::GameObject* waypointC);
  float fitness() const;
  static float normalizeFitness(float f) { return (f - minFitness) / (maxFitness - minFitness); }
  bool hasToBeKilled() const;
  bool hasReported() const { return reported_; }

  bool hidebody = true;
  float lifeTime = 3;
  float maxDistance = 10;
  float age = 0;
  float distanceMade = 0;
  float accumulatedDistanceFromRoutePosition = 0;
  engine::Vector3 lastroutePosition{}, routePosition{};
  twiddleResultSink* father = nullptr;
  engine::Ref<engine::GameObject> spawnedWaypoint;

 private:
  void die(bool naturalDeath);
  engine::Vector3 currentRoutePoint();
  engine::Ref<WaypointProgressTracker> wpt_;
  bool reported_ = false;
};

}  // namespace drone
