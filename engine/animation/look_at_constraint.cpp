/*
 * Turns an object toward the weighted average position of its live sources, blending from its
 * current rotation by the constraint's weight.
 */
#include "engine/animation/look_at_constraint.h"

namespace engine {

bool LookAtConstraint::Solve(Quaternion& out) const {
  Vector3 sum{};
  float total = 0;
  for (const auto& s : sources_)
    if (Transform* t = s.sourceTransform.get(); t && s.weight > 0) {
      sum += t->position() * s.weight;
      total += s.weight;
    }
  if (total <= 0) return false;
  Vector3 dir = sum / total - transform()->position();
  // A middle that coincides with the object gives no direction to look in, so the rotation is left
  // alone.
  if (dir.sqrMagnitude() < 1e-10f) return false;
  out = Quaternion::LookRotation(dir, worldUp) * Quaternion::Euler(rotationOffset);
  return true;
}

void LookAtConstraint::Apply() {
  if (!constraintActive || weight <= 0) return;
  Quaternion target;
  if (!Solve(target)) return;
  Quaternion now = transform()->rotation();
  transform()->set_rotation(weight >= 1 ? target : Quaternion::Slerp(now, target, weight));
}

}  // namespace engine
