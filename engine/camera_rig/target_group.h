#pragma once
// A weighted group of targets a virtual camera keeps in view. Each member pulls the centre of the
// group by its weight and needs `radius` metres of room around it.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

class TargetGroup : public ComponentBase<TargetGroup> {
 public:
  struct Member {
    Ref<Transform> target;
    float weight = 1;
    float radius = 1;
  };

  void Clear() { members_.clear(); }
  void AddMember(Transform* target, float weight, float radius) { members_.push_back({Ref<Transform>(target), weight, radius}); }
  const std::vector<Member>& members() const { return members_; }

  // Weighted centre of the live members with a positive weight; false when there is none.
  bool Centre(Vector3& out) const;
  // The smallest sphere around Centre() holding every live member with its radius.
  bool BoundingSphere(Vector3& centre, float& radius) const;

 private:
  std::vector<Member> members_;
};

}  // namespace engine
