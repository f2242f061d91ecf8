#pragma once
// A polyline in its object's local space: the vertex data a renderer draws as connected segments.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace drone {

class polyline : public engine::ComponentBase<polyline> {
 public:
  int positionCount() const { return static_cast<int>(positions_.size()); }
  void set_positionCount(int n) { positions_.assign(n < 0 ? 0 : static_cast<size_t>(n), engine::Vector3{}); }
  // Out-of-range indices are ignored.
  void SetPosition(int index, engine::Vector3 p) {
    if (index >= 0 && index < positionCount()) positions_[static_cast<size_t>(index)] = p;
  }
  engine::Vector3 GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions_[static_cast<size_t>(index)] : engine::Vector3{};
  }
  const std::vector<engine::Vector3>& positions() const { return positions_; }

 private:
  std::vector<engine::Vector3> positions_;
};

}  // namespace drone
