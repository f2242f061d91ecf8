/*
 * Turns a wanted bone rotation into the target of the ConfigurableJoint that drives the bone.
 * Awake notes the starting local rotation, against which later targets are measured. Update then
 * picks the first source that applies, a look-at constraint, an aim point or the target bone, and
 * passes its local rotation through the joint's axis frame. SetTarget finds the bone to follow by
 * name.
 */
#include "game/combat/copy_rotation.h"

#include <cmath>

#include "engine/animation/look_at_constraint.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace ConfigurableJointExtensions {

// Axis (1, 0, 0) with secondary axis (0, 1, 0) gives forward (0, 0, 1) and up (0, 1, 0), the
// identity. Parallel axes would make the cross product vanish and leave no frame.
engine::Quaternion JointSpace(const engine::ConfigurableJoint& joint) {
  engine::Vector3 right = joint.axis();
  engine::Vector3 forward = engine::Vector3::Cross(joint.axis(), joint.secondaryAxis()).normalized();
  engine::Vector3 up = engine::Vector3::Cross(forward, right).normalized();
  return engine::Quaternion::LookRotation(forward, up);
}

void SetTargetRotationLocal(engine::ConfigurableJoint& joint, const engine::Quaternion& targetLocalRotation,
                            const engine::Quaternion& startLocalRotation, const engine::Quaternion& jointSpace) {
  if (joint.configuredInWorldSpace()) {
    engine::Log::Error("configurable JointのworldSpaceにチェックが入っている。これは予期していない設定。 ({})",
                       joint.gameObject() ? joint.gameObject()->name() : std::string("?"));
    return;
  }
  const engine::Quaternion& r = jointSpace;
  // The joint's target runs opposite to the bone's turn: with an identity start and frame, a bone
  // turned 30° needs -30°. A target equal to the start gives the identity.
  joint.set_targetRotation(engine::Quaternion::Inverse(r) *
                           (engine::Quaternion::Inverse(targetLocalRotation) * startLocalRotation) * r);
}

void SetTargetRotationLocal(engine::ConfigurableJoint& joint, const engine::Quaternion& targetLocalRotation,
                            const engine::Quaternion& startLocalRotation) {
  SetTargetRotationLocal(joint, targetLocalRotation, startLocalRotation, JointSpace(joint));
}

}  // namespace ConfigurableJointExtensions

void CopyRotation::Awake() {
  // Must be read before anything turns the bone, or every later target is off by that turn.
  _startQuaternionOffset = transform()->localRotation();
  if (!_configurableJoint) _configurableJoint = GetComponent<engine::ConfigurableJoint>();
}

void CopyRotation::Update() {
  if (!_isActive) return;
  engine::Transform* target = _targetTransform.get();
  engine::ConfigurableJoint* joint = _configurableJoint.get();
  if (!target || !joint) return;
  // The frame is rebuilt when either axis changes and otherwise reused.
  if (!_spaceKnown || joint->axis() != _spaceAxis || joint->secondaryAxis() != _spaceSecondaryAxis) {
    _jointSpace = ConfigurableJointExtensions::JointSpace(*joint);
    _spaceKnown = true;
    _spaceAxis = joint->axis();
    _spaceSecondaryAxis = joint->secondaryAxis();
  }
  // A bone turned by a look-at constraint (the gun hand) is driven where the constraint turns it,
  // so that its drive never pulls against the aim.
  engine::Quaternion aimed;
  if (const engine::LookAtConstraint* look = GetComponent<engine::LookAtConstraint>();
      look && look->constraintActive && look->weight >= 1 && look->Solve(aimed)) {
    engine::Transform* parent = transform()->parent();
    const engine::Quaternion local = parent ? engine::Quaternion::Inverse(parent->rotation()) * aimed : aimed;
    ConfigurableJointExtensions::SetTargetRotationLocal(*joint, local, _startQuaternionOffset, _jointSpace);
    return;
  }
  if (engine::Transform* point = _aimPoint.get()) {
    engine::Vector3 to = point->position() - transform()->position();
    // Lowers the pitch by _aimDrop degrees and keeps the heading: a point 10° up with a drop of 15
    // is aimed at 5° down.
    if (_aimDrop != 0) {
      const engine::Vector3 flat{to.x, 0, to.z};
      const float pitch = std::atan2(to.y, flat.magnitude()) - _aimDrop * engine::kDeg2Rad;
      to = flat.normalized() * std::cos(pitch) + engine::Vector3::up() * std::sin(pitch);
    }
    // A point on top of the bone gives no direction, so the target bone's rotation is used
    // instead.
    if (to.sqrMagnitude() > 1e-6f) {
      engine::Transform* parent = transform()->parent();
      const engine::Vector3 local = parent ? engine::Quaternion::Inverse(parent->rotation()) * to : to;
      ConfigurableJointExtensions::SetTargetRotationLocal(
          *joint, engine::Quaternion::FromToRotation(_aimAxis, local.normalized()), _startQuaternionOffset,
          _jointSpace);
      return;
    }
  }
  ConfigurableJointExtensions::SetTargetRotationLocal(*joint, target->localRotation(), _startQuaternionOffset,
                                                      _jointSpace);
}

void CopyRotation::SetTarget(const std::vector<engine::Transform*>& candidates) {
  _configurableJoint = GetComponent<engine::ConfigurableJoint>();
  // The search does not stop at a match, so the last of several equal names wins; with no match
  // the earlier target stays.
  for (engine::Transform* t : candidates)
    if (t && t->gameObject()->name() == gameObject()->name()) _targetTransform = t;
}
