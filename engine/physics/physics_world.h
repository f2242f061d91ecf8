#pragma once
// The 3-D physics world on Bullet. It never advances by itself: only Simulate(step) moves it.
//
// Components find it through `engine().Get<engine::PhysicsWorld>()`; provide it before adding
// physics components: `engine.Provide(std::make_shared<engine::PhysicsWorld>())`.
//
// Simulate(step): builds what was added or changed since the last step, reads transforms moved by
// anyone else into Bullet (kinematic bodies are driven there, dynamic ones teleported), steps
// exactly once, writes dynamic poses back to the transforms, then sends the contact and trigger
// notifications of that step. Adding, removing, enabling, disabling or destroying bodies,
// colliders and joints is safe at any point, including inside a notification.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/physics/collision.h"

class btDiscreteDynamicsWorld;

namespace engine {

class Collider;
class ConfigurableJoint;
class Rigidbody;

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Advances the world by exactly `step` seconds (no sub-stepping, no interpolation catch-up).
  // A step of 0 or less does nothing.
  void Simulate(float step);
  // Automatic simulation is always off.
  bool autoSimulation() const { return false; }

  Vector3 gravity() const;
  void set_gravity(Vector3 g);
  int solverIterations() const;
  void set_solverIterations(int n);
  // Threads that solve a step's islands at once, the stepping thread included (default 1, at most
  // 8). The results are the same, bit for bit, for any count; more threads only finish a busy step
  // sooner.
  int solverThreads() const;
  void set_solverThreads(int n);
  // Static friction that holds (default off): a resting contact keeps its anchor while the friction
  // it needs stays inside the friction cone, so that a body stacked on another under a shaking
  // load stays put instead of creeping, friction being otherwise resolved on velocities alone.
  // Taken by each body when it is built.
  bool frictionAnchors() const { return frictionAnchors_; }
  void set_frictionAnchors(bool on) { frictionAnchors_ = on; }
  // Whether queries see triggers when they ask for QueryTriggerInteraction::UseGlobal (default no).
  bool queriesHitTriggers() const { return queriesHitTriggers_; }
  void set_queriesHitTriggers(bool on) { queriesHitTriggers_ = on; }
  // Seconds simulated so far, and the number of steps.
  double simulatedTime() const { return simulatedTime_; }
  long stepCount() const { return stepCount_; }

  // Layers 0..31. Colliders on two layers whose collision is ignored pass through each other.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;

  // The nearest collider along the ray within maxDistance whose layer is in layerMask.
  bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = INFINITY,
               int layerMask = kDefaultRaycastLayers,
               QueryTriggerInteraction queryTriggers = QueryTriggerInteraction::UseGlobal);
  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = INFINITY,
               int layerMask = kDefaultRaycastLayers,
               QueryTriggerInteraction queryTriggers = QueryTriggerInteraction::UseGlobal);
  // Every hit along the ray, nearest first, one per collider; returns the count. `out` is cleared
  // first and its storage reused.
  int RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& out,
                 float maxDistance = INFINITY, int layerMask = kDefaultRaycastLayers,
                 QueryTriggerInteraction queryTriggers = QueryTriggerInteraction::UseGlobal);

  // Builds pending additions and changes now (Simulate and the queries do this themselves).
  void SyncPending();

  btDiscreteDynamicsWorld& bullet();

  // The inside of the world, for engine/physics only.
  struct Impl;
  Impl& impl() { return *impl_; }
  const Impl& impl() const { return *impl_; }

 private:

  std::unique_ptr<Impl> impl_;
  double simulatedTime_ = 0;
  long stepCount_ = 0;
  bool queriesHitTriggers_ = false;
  bool frictionAnchors_ = false;
  bool dispatching_ = false;
};

}  // namespace engine
