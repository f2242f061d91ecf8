/*
 * Turns pointer events and touches into results that the game polls. A press and its release are
 * each cast into the world, and a click is reported only if both land on the same object and no
 * drag began in between. Initialize supplies the camera and resets the state. ManualLateUpdate has
 * to run after the game has read the frame's results, because it clears them.
 */
#include "game/input/input_manager.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/input_state.h"
#include "engine/render/camera.h"

namespace {
engine::Vector3 ScreenPoint(engine::Vector2 p) { return {p.x, p.y, 0}; }
}  // namespace

// Only the camera is copied; a press or drag in progress on the source does not carry over.
InputManager::InputManager(const InputManager& o) : ComponentBase(o), _camera3d(o._camera3d) {}

void InputManager::Initialize(engine::Camera* camera3d) {
  _camera3d = camera3d;
  _downObject.reset();
  _clickObject.reset();
  _clickableDown = _justDown = _justUp = _drag = _pinch = false;
  _hitPoint = _prevDragScreenPosition = _dragScreenPosition = engine::Vector3::zero();
  _prevPinchDistance = _pinchDistance = 0;
}

void InputManager::UpdateEvent() {
  auto* input = engine().Get<engine::InputState>();
  if (!input || input->touchCount() < 2) {
    _pinch = false;
    return;
  }
  _pinchDistance = engine::Vector2::Distance(input->GetTouch(0).position, input->GetTouch(1).position);
  // On the first frame of a pinch both distances are made equal, so it starts with no change.
  if (!_pinch) _prevPinchDistance = _pinchDistance;
  _pinch = true;
}

void InputManager::ManualLateUpdate() {
  _clickObject.reset();
  _justDown = false;
  _justUp = false;
  // Once the previous position has caught up, a frame without movement reads as a drag of zero
  // length.
  _prevDragScreenPosition = _dragScreenPosition;
}

void InputManager::Raycast(const engine::PointerEventData& pointer, std::vector<engine::RaycastResult>& results) {
  if (!_camera3d) return;
  engine::RaycastResult r;
  r.gameObject = gameObject();
  r.module = this;
  r.distance = FLT_MAX;
  r.sortingOrder = INT_MIN;
  r.depth = INT_MIN;
  r.screenPosition = pointer.position;
  r.worldPosition = ScreenPoint(pointer.position);
  results.push_back(r);
}

engine::GameObject* InputManager::CastWorld(engine::Vector2 screen, engine::Vector3& point) {
  if (_camera3d) {
    if (auto* world = engine().Get<engine::PhysicsWorld>()) {
      engine::Ray ray = _camera3d->ScreenPointToRay(ScreenPoint(screen));
      engine::RaycastHit hit;
      if (world->Raycast(ray.origin, ray.direction, hit, INFINITY, engine::kDefaultRaycastLayers) && hit.collider) {
        point = hit.point;
        return hit.collider->gameObject();
      }
    }
  }
  // With no collider hit, the result is this object, so a press and release over empty space still
  // make a click, on this object.
  point = ScreenPoint(screen);
  return gameObject();
}

void InputManager::OnPointerDown(engine::PointerEventData& e) {
  engine::Vector3 point;
  engine::GameObject* hit = CastWorld(e.position, point);
  _justDown = true;
  _hitPoint = point;
  _clickableDown = true;
  _downObject = hit;
}

void InputManager::OnPointerUp(engine::PointerEventData& e) {
  if (_clickableDown) {
    engine::Vector3 point;
    engine::GameObject* hit = CastWorld(e.position, point);
    _hitPoint = point;
    // _downObject reads null if the pressed object was destroyed meanwhile, and then there is no
    // click.
    if (hit && hit == _downObject.get()) _clickObject = _downObject;
  }
  _downObject.reset();
  _justUp = true;
  _clickableDown = false;
}

void InputManager::OnBeginDrag(engine::PointerEventData& e) {
  _drag = true;
  // Starting a drag cancels the click: the release then skips the cast and _hitPoint stays at the
  // pressed point.
  _clickableDown = false;
  // Both positions start at the same place, so the drag does not jump from where the last one
  // ended.
  _prevDragScreenPosition = _dragScreenPosition = ScreenPoint(e.position);
}

void InputManager::OnDrag(engine::PointerEventData& e) { _dragScreenPosition = ScreenPoint(e.position); }

void InputManager::OnEndDrag(engine::PointerEventData& e) {
  _drag = false;
  _dragScreenPosition = ScreenPoint(e.position);
}
