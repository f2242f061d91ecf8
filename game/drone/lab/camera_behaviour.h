#pragma once
// Recording aid: an orbit camera around `followThis`, turned with keypad 4 and 6 and zoomed with
// keypad 8 (closer) and 2 (farther). It sits at radius in the horizontal plane at `angle` radians,
// half the radius above the object, and faces it.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/drone/key_state.h"

namespace engine {
class GameObject;
}

namespace drone {

class cameraBehaviour : public engine::ComponentBase<cameraBehaviour> {
 public:
  void LateUpdate() override;

  engine::Ref<engine::GameObject> followThis;
  float radius = 10;
  float angle = 0;
  float runningSpeed = 5;
  float turningSpeed = 5;
  float zoomSpeed = 5;
  float yOffset = 5;
  DroneKey UP = DroneKey::Keypad8;
  DroneKey DW = DroneKey::Keypad2;
  DroneKey RI = DroneKey::Keypad6;
  DroneKey LE = DroneKey::Keypad4;
};

}  // namespace drone
