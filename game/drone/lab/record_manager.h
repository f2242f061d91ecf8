#pragma once
// Recording aid: each press of R hides every object of `hideUI`, or shows them again.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
}

namespace drone {

class RecordManager : public engine::ComponentBase<RecordManager> {
 public:
  void Update() override;
  // Hides the objects when they are shown, shows them when hidden.
  void toggle();

  std::vector<engine::Ref<engine::GameObject>> hideUI;
  bool UIisHide = false;
};

}  // namespace drone
