#pragma once
// The Bullet constraint behind ConfigurableJoint: Bullet's six-axis spring constraint for the
// linear and angular freedoms and limits, plus three angular rows of our own for the drive toward
// a target rotation.
//
// The drive is an implicit spring-damper: three soft solver rows, along body A's principal axes so
// that they barely couple, whose solution is the torque a spring and damper integrated backward in
// time would give, capped at maximumForce. Being implicit it stays stable at any stiffness for the
// 0.02 s step, so a stiff ragdoll neither jitters nor explodes.
#include <btBulletDynamicsCommon.h>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

namespace engine {

class DrivenJointConstraint : public btGeneric6DofSpring2Constraint {
 public:
  DrivenJointConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameInA, const btTransform& frameInB)
      : btGeneric6DofSpring2Constraint(a, b, frameInA, frameInB, RO_XYZ) {}

  // Spring (torque per radian), damper (torque per rad/s) and torque cap; no drive when spring and
  // damper are both 0.
  void SetDrive(btScalar spring, btScalar damper, btScalar maxTorque) {
    spring_ = spring > 0 ? spring : 0;
    damper_ = damper > 0 ? damper : 0;
    maxTorque_ = maxTorque > 0 ? maxTorque : 0;
  }
  // Target of frame A relative to frame B: the drive turns frame A toward frameB * target^-1.
  void SetTarget(const btQuaternion& target) { targetInverse_ = target.inverse(); }
  bool driveActive() const { return spring_ > 0 || damper_ > 0; }

  void AddTo(btDynamicsWorld& world, bool disableCollisionsBetweenBodies) {
    world.addConstraint(this, disableCollisionsBetweenBodies);
  }
  void RemoveFrom(btDynamicsWorld& world) { world.removeConstraint(this); }

  void getInfo1(btConstraintInfo1* info) override;
  void getInfo2(btConstraintInfo2* info) override;

 private:
  btScalar spring_ = 0;
  btScalar damper_ = 0;
  btScalar maxTorque_ = 0;
  btQuaternion targetInverse_ = btQuaternion::getIdentity();
  int baseRows_ = 0;
};

}  // namespace engine
