#pragma once
// Keeps an object's forward axis turned to the weighted middle of its sources, then turned further
// by a rotation offset (Euler degrees). Applied after the frame's updates and animation.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

struct ConstraintSource {
  Ref<Transform> sourceTransform;
  float weight = 1;
};

class LookAtConstraint : public ComponentBase<LookAtConstraint> {
 public:
  bool constraintActive = false;
  float weight = 1;              // blend with the unconstrained rotation
  Vector3 rotationOffset{};      // Euler degrees, applied after the look rotation
  Vector3 worldUp = Vector3::up();

  int AddSource(ConstraintSource s) {
    sources_.push_back(std::move(s));
    return static_cast<int>(sources_.size()) - 1;
  }
  void SetSource(int index, ConstraintSource s) { sources_.at(static_cast<size_t>(index)) = std::move(s); }
  int sourceCount() const { return static_cast<int>(sources_.size()); }
  void RemoveSource(int index) { sources_.erase(sources_.begin() + index); }

  // The rotation the constraint gives now; false when no live source has weight.
  bool Solve(Quaternion& out) const;
  void Apply();
  void LateUpdate() override { Apply(); }

 private:
  std::vector<ConstraintSource> sources_;
};

}  // namespace engine
