#pragma once
// A camera that looks at a target from a set of preset places; C moves it to the next place.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"

namespace drone {

class lookAt : public engine::ComponentBase<lookAt> {
 public:
  void Start() override;
  void Update() override;

  engine::Ref<engine::Transform> target;
  std::vector<engine::Vector3> positions;
  int indx = 0;
};

}  // namespace drone
