#include "engine/physics/driven_joint.h"

#include <cmath>

namespace engine {

void DrivenJointConstraint::getInfo1(btConstraintInfo1* info) {
  btGeneric6DofSpring2Constraint::getInfo1(info);
  baseRows_ = info->m_numConstraintRows;
  if (driveActive()) info->m_numConstraintRows += 3;
}

void DrivenJointConstraint::getInfo2(btConstraintInfo2* info) {
  btGeneric6DofSpring2Constraint::getInfo2(info);
  if (!driveActive()) return;

  const btTransform& frameA = getCalculatedTransformA();
  const btTransform& frameB = getCalculatedTransformB();
  // Rotation still to do, as a world rotation vector: from frame A's current orientation to its target.
  btQuaternion target = frameB.getRotation() * targetInverse_;
  btQuaternion error = target * frameA.getRotation().inverse();
  if (error.w() < 0) error = -error;
  btVector3 v(error.x(), error.y(), error.z());
  btScalar s = v.length();
  btVector3 rotation(0, 0, 0);
  if (s > btScalar(1e-9)) rotation = v * (btScalar(2) * std::atan2(s, error.w()) / s);

  const btRigidBody& a = getRigidBodyA();
  const btRigidBody& b = getRigidBodyB();
  const btVector3 relative = a.getAngularVelocity() - b.getAngularVelocity();
  const btMatrix3x3& invA = a.getInvInertiaTensorWorld();
  const btMatrix3x3& invB = b.getInvInertiaTensorWorld();
  const btScalar h = info->fps > 0 ? btScalar(1) / info->fps : btScalar(0);
  const btScalar impulseCap = maxTorque_ * h;
  const btMatrix3x3& basis = frameB.getBasis();

  for (int i = 0; i < 3; ++i) {
    const int at = (baseRows_ + i) * info->rowskip;
    const btVector3 axis = basis.getColumn(i);
    const btScalar inverseInertia = axis.dot(invA * axis) + axis.dot(invB * axis);
    if (inverseInertia < btScalar(1e-12)) {
      info->m_lowerLimit[at] = 0;
      info->m_upperLimit[at] = 0;
      continue;
    }
    const btScalar inertia = btScalar(1) / inverseInertia;
    const btScalar velocity = axis.dot(relative);
    const btScalar angle = axis.dot(rotation);
    // Backward-Euler spring-damper: the velocity at the end of the step.
    const btScalar goal =
        (inertia * velocity + h * spring_ * angle) / (inertia + h * h * spring_ + h * damper_);
    info->m_J1angularAxis[at + 0] = axis.x();
    info->m_J1angularAxis[at + 1] = axis.y();
    info->m_J1angularAxis[at + 2] = axis.z();
    if (info->m_J2angularAxis) {
      info->m_J2angularAxis[at + 0] = -axis.x();
      info->m_J2angularAxis[at + 1] = -axis.y();
      info->m_J2angularAxis[at + 2] = -axis.z();
    }
    info->m_constraintError[at] = goal;
    info->cfm[at] = 0;
    info->m_lowerLimit[at] = -impulseCap;
    info->m_upperLimit[at] = impulseCap;
  }
}

}  // namespace engine
