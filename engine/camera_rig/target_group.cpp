/*
 * Sums up a group as a weighted centre and a sphere, leaving out members whose target is gone or
 * whose weight is not positive.
 */
#include "engine/camera_rig/target_group.h"

#include <algorithm>

namespace engine {

bool TargetGroup::Centre(Vector3& out) const {
  Vector3 sum{};
  float weights = 0;
  for (const Member& m : members_) {
    Transform* t = m.target.get();
    if (!t || m.weight <= 0) continue;
    sum += t->position() * m.weight;
    weights += m.weight;
  }
  if (weights <= 0) return false;
  out = sum / weights;
  return true;
}

// Members of radius 1 at x = 0 and 4 with weights 1 and 3 give centre 3 and radius 4.
bool TargetGroup::BoundingSphere(Vector3& centre, float& radius) const {
  if (!Centre(centre)) return false;
  radius = 0;
  for (const Member& m : members_)
    if (Transform* t = m.target.get(); t && m.weight > 0)
      radius = std::max(radius, Vector3::Distance(t->position(), centre) + m.radius);
  return true;
}

}  // namespace engine
