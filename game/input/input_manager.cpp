#include "game/input/input_manager.h"

void InputManager::Initialize(engine::Camera* camera3d) {
  _camera3d = camera3d;
  _downObject.reset();
  _clickObject.reset();
  _clickableDown = _justDown = _justUp = _drag = _pinch = false;
  _hitPoint = _prevDragScreenPosition = _dragScreenPosition = engine::Vector3::zero();
  _prevPinchDistance = _pinchDistance = 0;
}

void InputManager::UpdateEvent() {}

void InputManager::ManualLateUpdate() {
  _clickObject.reset();
  _justDown = false;
  _justUp = false;
  _prevDragScreenPosition = _dragScreenPosition;
}
