#pragma once
// The 3-D physics world on Bullet. It never advances by itself: only Simulate(step) moves it.
#include <memory>

#include "engine/math/vector3.h"

class btDiscreteDynamicsWorld;

namespace engine {

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Advances the world by exactly `step` seconds (no sub-stepping, no interpolation catch-up).
  // A step of 0 or less does nothing.
  void Simulate(float step);
  // Automatic simulation is always off; this flag only records what the caller asked for.
  bool autoSimulation() const { return false; }

  Vector3 gravity() const;
  void set_gravity(Vector3 g);
  int solverIterations() const;
  void set_solverIterations(int n);
  // Total seconds simulated so far.
  double simulatedTime() const { return simulatedTime_; }
  long stepCount() const { return stepCount_; }

  btDiscreteDynamicsWorld& bullet();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  double simulatedTime_ = 0;
  long stepCount_ = 0;
};

}  // namespace engine
