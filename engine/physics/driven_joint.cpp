#include "engine/physics/driven_joint.h"

#include <algorithm>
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

  // Rotation still to do, as a world rotation vector: from frame A's current orientation to its target.
  const btQuaternion target = getCalculatedTransformB().getRotation() * targetInverse_;
  btQuaternion error = target * getCalculatedTransformA().getRotation().inverse();
  if (error.w() < 0) error = -error;
  const btVector3 v(error.x(), error.y(), error.z());
  const btScalar s = v.length();
  btVector3 rotation(0, 0, 0);
  if (s > btScalar(1e-9)) rotation = v * (btScalar(2) * std::atan2(s, error.w()) / s);

  const btRigidBody& a = getRigidBodyA();
  const btRigidBody& b = getRigidBodyB();
  const btMatrix3x3& invA = a.getInvInertiaTensorWorld();
  const btMatrix3x3& invB = b.getInvInertiaTensorWorld();
  const btScalar h = info->fps > 0 ? btScalar(1) / info->fps : btScalar(0);
  const btScalar impulseCap = maxTorque_ * h;
  const btScalar stiffness = h * spring_ + damper_;
  // Rows along the principal axes of body A (its inertia is diagonal there), so that the three rows
  // barely couple and the solver settles them in few iterations.
  const btMatrix3x3& basis = a.getWorldTransform().getBasis();

  for (int i = 0; i < 3; ++i) {
    const int at = (baseRows_ + i) * info->rowskip;
    const btVector3 axis = basis.getColumn(i);
    const btScalar inverseInertia = axis.dot(invA * axis) + axis.dot(invB * axis);
    if (inverseInertia < btScalar(1e-12) || h <= 0) {
      info->m_lowerLimit[at] = 0;
      info->m_upperLimit[at] = 0;
      continue;
    }
    // Backward-Euler spring-damper as a soft row: J v = c - C * impulse, with
    // c = angle k / (h k + d) and C = 1 / (h (h k + d)). Bullet's solver takes the softness
    // relative to the row's own inverse inertia; it is kept below 1 so that the iteration converges
    // (which only stiffens the faintest dampers).
    const btScalar softness = std::min(btScalar(1) / (h * stiffness * inverseInertia), btScalar(1));
    info->m_J1angularAxis[at + 0] = axis.x();
    info->m_J1angularAxis[at + 1] = axis.y();
    info->m_J1angularAxis[at + 2] = axis.z();
    if (info->m_J2angularAxis) {
      info->m_J2angularAxis[at + 0] = -axis.x();
      info->m_J2angularAxis[at + 1] = -axis.y();
      info->m_J2angularAxis[at + 2] = -axis.z();
    }
    info->m_constraintError[at] = axis.dot(rotation) * spring_ / stiffness;
    info->cfm[at] = softness;
    info->m_lowerLimit[at] = -impulseCap;
    info->m_upperLimit[at] = impulseCap;
  }
}

}  // namespace engine
