#pragma once
// The drone flight scenes: the airframe, the route templates and the world they fly in, and the
// tracking figures of a flight.
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"
#include "game/drone/ia.h"

namespace engine {
class Engine;
class GameObject;
class Scene;
}  // namespace engine

namespace drone {

class Waypoint;
class WaypointCircuit;
class WaypointProgressTracker;

// The airframe's physical choices (see docs/drone.md for why these values).
struct Airframe {
  float mass = 1.1f;                                 // kg
  float armLength = 0.35f;                           // centre to rotor, m
  engine::Vector3 inertia{0.12f, 0.12f, 0.12f};      // kg m^2, body axes
  float drag = 0.4f;                                 // linear damping, 1/s
  float angularDrag = 0.05f;
};

// The default circuit's markers, relative to the circuit's origin.
std::span<const engine::Vector3> defaultCircuitMarkers();

// Physics world with a ground at height 0. It does not step it: the session adds its
// engine::PhysicsStepper once its drones exist.
void SetUpFlightWorld(engine::Engine& engine);

// Inactive templates; copies are made active by whoever copies them.
engine::GameObject* BuildCircuitTemplate(engine::Scene& scene, std::span<const engine::Vector3> markers);
engine::GameObject* BuildSinglePointTemplate(engine::Scene& scene);
engine::GameObject* BuildDroneTemplate(engine::Scene& scene, const Airframe& airframe, engine::GameObject* circuit,
                                       engine::GameObject* point);
// An active copy of a drone template, at rest at `position`, facing the pole.
engine::GameObject* SpawnDrone(engine::Scene& scene, const engine::GameObject& droneTemplate, engine::Vector3 position);

// Flies its own copies of the routes: the circuit or the single point (held still unless steered),
// toggled with Space.
class dronePilot : public engine::ComponentBase<dronePilot, IA> {
 public:
  void Start() override;
  void Update() override;
  void flyCircuit();
  void holdPoint();
  bool onCircuit() const { return onCircuit_; }

  bool startOnCircuit = true;

 private:
  bool onCircuit_ = false;
};

// Tracking figures of one drone, sampled each frame after the route follower has run.
class flightTally : public engine::ComponentBase<flightTally> {
 public:
  void LateUpdate() override;

  double seconds = 0;
  double distanceSum = 0;
  long samples = 0;
  float maxDistance = 0;
  float maxDistanceAfterSettling = 0;  // after `settleSeconds`
  float minHeight = 1e30f;
  double secondsBelow1m = 0;
  double distanceMade = 0;
  float settleSeconds = 10;
  float meanDistance() const { return samples ? static_cast<float>(distanceSum / static_cast<double>(samples)) : 0.0f; }

 private:
  bool havePrevious_ = false;
  float previousProgress_ = 0;
  engine::Ref<WaypointProgressTracker> tracker_;
  Waypoint* route_ = nullptr;
  engine::Ref<WaypointCircuit> circuit_;
};

}  // namespace drone
