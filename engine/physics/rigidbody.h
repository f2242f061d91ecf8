#pragma once
// A rigid body: puts its object (and the colliders on it and below it) under physics.
//
// The body and the object's transform stay in step both ways: after each step a dynamic body's
// pose is written to its transform; before each step a transform changed by anyone else is read
// back (a kinematic body is moved there, sweeping what it meets; a dynamic body is teleported and
// keeps its velocity).
#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/world_link.h"

class btRigidBody;

namespace engine {


enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Freeze flags, combinable with |.
enum RigidbodyConstraints : std::uint32_t {
  kFreezeNone = 0,
  kFreezePositionX = 1u << 1,
  kFreezePositionY = 1u << 2,
  kFreezePositionZ = 1u << 3,
  kFreezeRotationX = 1u << 4,
  kFreezeRotationY = 1u << 5,
  kFreezeRotationZ = 1u << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

// Discrete tests overlaps once per step; the continuous modes sweep the body so that a small fast
// body (a bullet) cannot pass through a thin one.
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

class Rigidbody : public ComponentBase<Rigidbody> {
 public:
  Rigidbody() = default;
  Rigidbody(const Rigidbody&) = default;

  float mass() const { return mass_; }
  void set_mass(float m);
  // Linear drag: each step the velocity is divided by (1 + drag * step).
  float drag() const { return drag_; }
  void set_drag(float d);
  float angularDrag() const { return angularDrag_; }
  void set_angularDrag(float d);
  bool useGravity() const { return useGravity_; }
  void set_useGravity(bool on);
  bool isKinematic() const { return isKinematic_; }
  void set_isKinematic(bool on);
  std::uint32_t constraints() const { return constraints_; }
  void set_constraints(std::uint32_t flags);
  CollisionDetectionMode collisionDetectionMode() const { return ccdMode_; }
  void set_collisionDetectionMode(CollisionDetectionMode m);
  RigidbodyInterpolation interpolation() const { return interpolation_; }
  void set_interpolation(RigidbodyInterpolation i) { interpolation_ = i; }
  // Angular speed limit in radians per second.
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void set_maxAngularVelocity(float w) { maxAngularVelocity_ = w; }
  bool detectCollisions() const { return detectCollisions_; }
  void set_detectCollisions(bool on);

  // World velocity of the centre of mass (m/s) and angular velocity (rad/s).
  Vector3 velocity() const;
  void set_velocity(Vector3 v);
  Vector3 angularVelocity() const;
  void set_angularVelocity(Vector3 w);
  // Velocity of the body at a world point.
  Vector3 GetPointVelocity(Vector3 worldPoint) const;

  // Pose of the object (not of the centre of mass).
  Vector3 position() const;
  Quaternion rotation() const;
  // Kinematic: moved there at the next step, pushing what it meets. Dynamic: teleported there.
  void MovePosition(Vector3 p);
  void MoveRotation(const Quaternion& q);

  // Centre of mass in the object's local frame. By default the volume-weighted centre of the
  // colliders; setting it fixes it there.
  Vector3 centerOfMass() const;
  void set_centerOfMass(Vector3 c);
  void ResetCenterOfMass();
  Vector3 worldCenterOfMass() const;
  Vector3 WorldCenterOfMass() const { return worldCenterOfMass(); }
  // Diagonal inertia in the body's local frame (kg m^2). By default computed from the colliders.
  Vector3 inertiaTensor() const;
  void set_inertiaTensor(Vector3 diag);
  void ResetInertiaTensor();

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vector3 localForce, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(Vector3 localTorque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vector3 force, Vector3 worldPosition, ForceMode mode = ForceMode::Force);
  // A push away from `centre` on the body's centre of mass, falling off linearly from full
  // strength at the centre to nothing at `radius` (radius 0: full strength everywhere). The
  // direction is taken from a point `upwardsModifier` below the centre, which lifts what it throws.
  void AddExplosionForce(float force, Vector3 centre, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  // Pose for drawing between fixed steps: alpha 0 is the pose before the last step, 1 the pose
  // after it (with Extrapolate, alpha runs ahead along the velocity instead).
  void InterpolatedPose(float alpha, Vector3& position, Quaternion& rotation) const;

  ~Rigidbody() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorld::Impl;
  using Link = WorldLink;
  btRigidBody* Built() const;  // builds pending changes so that the Bullet body is current
  void ApplySettings();  // pushes the cheap settings (gravity, drag, freezes, sweeps) to Bullet
  void ApplyForce(Vector3 force, ForceMode mode);
  void ApplyTorque(Vector3 torque, ForceMode mode);

  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  float maxAngularVelocity_ = 50;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  bool detectCollisions_ = true;
  bool customCenterOfMass_ = false;
  bool customInertia_ = false;
  std::uint32_t constraints_ = kFreezeNone;
  CollisionDetectionMode ccdMode_ = CollisionDetectionMode::Discrete;
  RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
  Vector3 centerOfMass_{};
  Vector3 inertia_{};
  Link link_;
};

}  // namespace engine
