#pragma once
// A joint between this object's Rigidbody and a connected one (or the world when none), with
// per-axis linear and angular freedom and an angular drive that turns the body toward a target
// rotation.
//
// Joint frame: x along `axis`, y along `secondaryAxis` (made perpendicular to x), z = x cross y,
// expressed in this body's local frame, with its origin at `anchor`. `targetRotation` is given in
// that frame: identity holds the two bodies at the relative rotation they had when the joint was
// made; a target T turns this body (relative to the connected one) by R * T^-1 * R^-1, R being the
// joint frame's rotation in the body's local frame. So, to bring a bone to local rotation Q from
// its start rotation S, use T = R^-1 * (Q^-1 * S) * R.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/world_link.h"

namespace engine {

class Rigidbody;

enum class ConfigurableJointMotion { Locked, Limited, Free };

struct SoftJointLimit {
  float limit = 0;  // degrees
};

// Spring toward the target, damper against relative angular velocity, torque capped at maximumForce.
struct JointDrive {
  float positionSpring = 0;
  float positionDamper = 0;
  float maximumForce = 3.402823e+38f;
};

class ConfigurableJoint : public ComponentBase<ConfigurableJoint> {
 public:
  ConfigurableJoint() = default;
  ConfigurableJoint(const ConfigurableJoint&) = default;
  Rigidbody* connectedBody() const { return connectedBody_.get(); }
  void set_connectedBody(Rigidbody* b);
  // Anchor in this object's local frame; connected anchor in the connected body's object frame
  // (or in world space without a connected body).
  Vector3 anchor() const { return anchor_; }
  void set_anchor(Vector3 a) { anchor_ = a; Changed(); }
  Vector3 connectedAnchor() const { return connectedAnchor_; }
  void set_connectedAnchor(Vector3 a) { connectedAnchor_ = a; Changed(); }
  // When set, the connected anchor is placed where the anchor is when the joint is made.
  bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
  void set_autoConfigureConnectedAnchor(bool on) { autoConfigureConnectedAnchor_ = on; Changed(); }
  Vector3 axis() const { return axis_; }
  void set_axis(Vector3 a) { axis_ = a; Changed(); }
  Vector3 secondaryAxis() const { return secondaryAxis_; }
  void set_secondaryAxis(Vector3 a) { secondaryAxis_ = a; Changed(); }
  // A world-space joint frame is not supported by the drive (the target rotation is always taken in
  // the body's frame); the flag is kept so that callers can refuse such joints.
  bool configuredInWorldSpace() const { return configuredInWorldSpace_; }
  void set_configuredInWorldSpace(bool on) { configuredInWorldSpace_ = on; }

  ConfigurableJointMotion xMotion() const { return xMotion_; }
  void set_xMotion(ConfigurableJointMotion m) { xMotion_ = m; Changed(); }
  ConfigurableJointMotion yMotion() const { return yMotion_; }
  void set_yMotion(ConfigurableJointMotion m) { yMotion_ = m; Changed(); }
  ConfigurableJointMotion zMotion() const { return zMotion_; }
  void set_zMotion(ConfigurableJointMotion m) { zMotion_ = m; Changed(); }
  // Linear limit (metres) for the Limited axes.
  float linearLimit() const { return linearLimit_; }
  void set_linearLimit(float l) { linearLimit_ = l; Changed(); }

  ConfigurableJointMotion angularXMotion() const { return angularXMotion_; }
  void set_angularXMotion(ConfigurableJointMotion m) { angularXMotion_ = m; Changed(); }
  ConfigurableJointMotion angularYMotion() const { return angularYMotion_; }
  void set_angularYMotion(ConfigurableJointMotion m) { angularYMotion_ = m; Changed(); }
  ConfigurableJointMotion angularZMotion() const { return angularZMotion_; }
  void set_angularZMotion(ConfigurableJointMotion m) { angularZMotion_ = m; Changed(); }
  // Twist about x between low and high; swing about y and z within +-limit (degrees).
  SoftJointLimit lowAngularXLimit() const { return lowAngularXLimit_; }
  void set_lowAngularXLimit(SoftJointLimit l) { lowAngularXLimit_ = l; Changed(); }
  SoftJointLimit highAngularXLimit() const { return highAngularXLimit_; }
  void set_highAngularXLimit(SoftJointLimit l) { highAngularXLimit_ = l; Changed(); }
  SoftJointLimit angularYLimit() const { return angularYLimit_; }
  void set_angularYLimit(SoftJointLimit l) { angularYLimit_ = l; Changed(); }
  SoftJointLimit angularZLimit() const { return angularZLimit_; }
  void set_angularZLimit(SoftJointLimit l) { angularZLimit_ = l; Changed(); }

  // The angular drive: takes effect at the next step, no rebuild.
  JointDrive slerpDrive() const { return slerpDrive_; }
  void set_slerpDrive(JointDrive d);
  Quaternion targetRotation() const { return targetRotation_; }
  void set_targetRotation(const Quaternion& q);
  bool enableCollision() const { return enableCollision_; }
  void set_enableCollision(bool on) { enableCollision_ = on; Changed(); }

  ~ConfigurableJoint() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorld::Impl;
  using Link = WorldLink;
  void Changed();

  Ref<Rigidbody> connectedBody_;
  Vector3 anchor_{};
  Vector3 connectedAnchor_{};
  Vector3 axis_{1, 0, 0};
  Vector3 secondaryAxis_{0, 1, 0};
  bool autoConfigureConnectedAnchor_ = true;
  bool configuredInWorldSpace_ = false;
  bool enableCollision_ = false;
  ConfigurableJointMotion xMotion_ = ConfigurableJointMotion::Free;
  ConfigurableJointMotion yMotion_ = ConfigurableJointMotion::Free;
  ConfigurableJointMotion zMotion_ = ConfigurableJointMotion::Free;
  float linearLimit_ = 0;
  ConfigurableJointMotion angularXMotion_ = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularYMotion_ = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularZMotion_ = ConfigurableJointMotion::Free;
  SoftJointLimit lowAngularXLimit_{};
  SoftJointLimit highAngularXLimit_{};
  SoftJointLimit angularYLimit_{};
  SoftJointLimit angularZLimit_{};
  JointDrive slerpDrive_{};
  Quaternion targetRotation_{};
  Link link_;
};

}  // namespace engine
