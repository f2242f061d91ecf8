#pragma once
// Touch input on the game world: the frame's press, release, click, drag and pinch results.
// (Start-up stand-in: the state and the calls the frame loop makes; pointer events arrive later.)
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/vector3.h"

namespace engine {
class Camera;
}

class InputManager : public engine::ComponentBase<InputManager> {
 public:
  void Initialize(engine::Camera* camera3d);
  void UpdateEvent();
  // End-of-frame reset of the one-frame results.
  void ManualLateUpdate();

  engine::Camera* camera3d() const { return _camera3d; }
  engine::GameObject* downObject() const { return _downObject.get(); }
  engine::GameObject* clickObject() const { return _clickObject.get(); }
  bool clickableDown() const { return _clickableDown; }
  bool justDown() const { return _justDown; }
  bool justUp() const { return _justUp; }
  bool drag() const { return _drag; }
  bool pinch() const { return _pinch; }
  engine::Vector3 hitPoint() const { return _hitPoint; }
  engine::Vector3 prevDragScreenPosition() const { return _prevDragScreenPosition; }
  engine::Vector3 dragScreenPosition() const { return _dragScreenPosition; }
  float prevPinchDistance() const { return _prevPinchDistance; }
  float pinchDistance() const { return _pinchDistance; }

 private:
  engine::Camera* _camera3d = nullptr;
  engine::Ref<engine::GameObject> _downObject;
  engine::Ref<engine::GameObject> _clickObject;
  bool _clickableDown = false;
  bool _justDown = false;
  bool _justUp = false;
  bool _drag = false;
  bool _pinch = false;
  engine::Vector3 _hitPoint{};
  engine::Vector3 _prevDragScreenPosition{};
  engine::Vector3 _dragScreenPosition{};
  float _prevPinchDistance = 0;
  float _pinchDistance = 0;
};
