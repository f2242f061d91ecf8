#pragma once
// Ragdoll following: each driven bone's joint is steered every frame toward the local rotation of
// the bone of the same name in the animated skeleton.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigidbody.h"

namespace ConfigurableJointExtensions {
// Sets the joint's target so that its body takes `targetLocalRotation` relative to its parent,
// given the body's local rotation `startLocalRotation` when the joint was made. A joint configured
// in world space is reported and left unchanged.
void SetTargetRotationLocal(engine::ConfigurableJoint& joint, const engine::Quaternion& targetLocalRotation,
                            const engine::Quaternion& startLocalRotation);
// The joint's own frame (its axis and secondary axis) as a rotation; the same as above given it.
engine::Quaternion JointSpace(const engine::ConfigurableJoint& joint);
void SetTargetRotationLocal(engine::ConfigurableJoint& joint, const engine::Quaternion& targetLocalRotation,
                            const engine::Quaternion& startLocalRotation, const engine::Quaternion& jointSpace);
}  // namespace ConfigurableJointExtensions

class CopyRotation : public engine::ComponentBase<CopyRotation> {
 private:
  bool _isActive = true;
  engine::Ref<engine::Transform> _targetTransform;
  engine::Ref<engine::ConfigurableJoint> _configurableJoint;
  engine::Quaternion _startQuaternionOffset;
  engine::Ref<engine::Transform> _aimPoint;            // while set, the bone points at it
  engine::Vector3 _aimAxis{0, -1, 0};                  // the bone's own axis that points
  float _aimDrop = 0;                                  // degrees below the line to the point
  // The steered joint's frame, kept while its axes stay the same.
  bool _spaceKnown = false;
  engine::Vector3 _spaceAxis, _spaceSecondaryAxis;
  engine::Quaternion _jointSpace;

 public:
  // Steers `joint` (this bone's own joint when absent) toward the local rotation of `target`.
  void Setup(engine::ConfigurableJoint* joint, engine::Transform* target) {
    _configurableJoint = joint;
    _targetTransform = target;
  }

  // While `point` is set, the bone is steered so that its local `axis` (in the bind pose) points at
  // the point, or `dropDegrees` below the line to it, instead of following the animation; nothing
  // gives the animation back.
  void AimAt(engine::Transform* point, engine::Vector3 axis = {0, -1, 0}, float dropDegrees = 0) {
    _aimPoint = point;
    _aimAxis = axis;
    _aimDrop = dropDegrees;
  }
  bool aiming() const { return static_cast<bool>(_aimPoint); }

  void Awake() override;
  void Update() override;
  // Takes this bone's joint and, from the candidates, the transform named like this bone (the
  // last match wins).
  void SetTarget(const std::vector<engine::Transform*>& candidates);

};
