#pragma once
// Touch input on the game world: the frame's press, release, click, drag and pinch results.
//
// The manager is a raycaster that always reports its own object, behind every screen control (the
// greatest distance, the lowest sorting order), so that every press, release and drag that no
// control in front takes comes here. It casts each press and release into the physics world
// through its camera; the game reads the results once per frame, and the one-frame results are
// cleared by ManualLateUpdate at the end of the frame.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/vector3.h"
#include "engine/ui/event_system.h"

namespace engine {
class Camera;
}

class InputManager : public engine::ComponentBase<InputManager, engine::BaseRaycaster>,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler {
 public:
  InputManager() = default;
  InputManager(const InputManager& o);

  void Initialize(engine::Camera* camera3d);
  // Pinch tracking from the frame's touches.
  void UpdateEvent();
  // End-of-frame reset of the one-frame results.
  void ManualLateUpdate();

  engine::Camera* camera3d() const { return _camera3d; }
  engine::Camera* eventCamera() const override { return _camera3d; }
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

  // Pointer hit test: one hit for this object behind everything else. Nothing without a camera.
  void Raycast(const engine::PointerEventData& pointer, std::vector<engine::RaycastResult>& results) override;
  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnBeginDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override;

 private:
  // The world object and point under a screen position: the collider hit by the camera ray, or
  // this object and the screen position itself.
  engine::GameObject* CastWorld(engine::Vector2 screen, engine::Vector3& point);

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
