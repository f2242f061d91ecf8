/*
 * Converts points between world, viewport and screen space, builds the matrices for drawing, and
 * keeps the camera registered with the RenderWorld while it is enabled. Screen conversions go
 * through viewport space, using pixelRect for the mapping, and the aspect ratio follows the same
 * rectangle unless it was set. The conversions use the transform's own pose; only
 * drawnCameraToWorldMatrix adds the shake.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/render_world.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"

namespace engine {

// Lists fields by hand, so a new field must be added here to be copied. The shake and
// registrySlot_ keep their defaults: a copy starts unshaken and with slot -1, not with the
// source's place in the registry. The target texture is shared, not duplicated.
Camera::Camera(const Camera& o)
    : ComponentBase(o),
      fieldOfView_(o.fieldOfView_),
      near_(o.near_),
      far_(o.far_),
      orthographic_(o.orthographic_),
      orthographicSize_(o.orthographicSize_),
      aspect_(o.aspect_),
      aspectSet_(o.aspectSet_),
      background_(o.background_),
      clearFlags_(o.clearFlags_),
      cullingMask_(o.cullingMask_),
      depth_(o.depth_),
      renderType_(o.renderType_),
      stack_(o.stack_),
      rect_(o.rect_),
      target_(o.target_) {}

// A camera without a game object has no engine to ask, hence the test before engine() is used.
Camera::~Camera() {
  if (gameObject())
    if (RenderWorld* w = RenderWorld::Find(engine())) w->Unregister(this);
}

Camera* Camera::main(Engine& engine) {
  RenderWorld* w = RenderWorld::Find(engine);
  return w ? w->mainCamera() : nullptr;
}

void Camera::OnEnable() { RenderWorld::Of(engine()).Register(this); }
void Camera::OnDisable() { RenderWorld::Of(engine()).Unregister(this); }

void Camera::AddToStack(Camera* overlay) {
  if (!overlay || overlay == this) return;
  for (const auto& r : stack_)
    if (r.get() == overlay) return;
  stack_.emplace_back(overlay);
}

// Also sweeps out references that have become empty, whichever camera was asked for.
void Camera::RemoveFromStack(Camera* overlay) {
  std::erase_if(stack_, [&](const Ref<Camera>& r) { return !r || r.get() == overlay; });
}

// The target texture wins over the screen. With neither a texture nor a game object the size is
// 540 by 960, which matches the default aspect of 0.5625.
int Camera::targetWidth() const {
  if (target_) return target_->width();
  if (gameObject()) return Screen::Of(engine()).width();
  return 540;
}

int Camera::targetHeight() const {
  if (target_) return target_->height();
  if (gameObject()) return Screen::Of(engine()).height();
  return 960;
}

// Clamps the edges, not the size: x 0.5 with width 0.8 on a 1000 pixel target runs from 500 to
// 1000, so it is 500 wide. The minimum of one pixel keeps aspect() and ScreenToViewportPoint from
// dividing by zero.
Rect Camera::pixelRect() const {
  const float w = static_cast<float>(targetWidth()), h = static_cast<float>(targetHeight());
  float x0 = std::clamp(rect_.x, 0.0f, 1.0f) * w, y0 = std::clamp(rect_.y, 0.0f, 1.0f) * h;
  float x1 = std::clamp(rect_.xMax(), 0.0f, 1.0f) * w, y1 = std::clamp(rect_.yMax(), 0.0f, 1.0f) * h;
  return {x0, y0, std::max(1.0f, x1 - x0), std::max(1.0f, y1 - y0)};
}

float Camera::aspect() const {
  if (aspectSet_) return aspect_;
  Rect r = pixelRect();
  return r.width / r.height;
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
  const Transform* t = transform();
  if (!t) return Matrix4x4::identity();
  // Unit scale is passed on purpose: scaling the object must not stretch the view or its
  // distances.
  return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one());
}

Matrix4x4 Camera::worldToCameraMatrix() const { return cameraToWorldMatrix().inverse(); }

Matrix4x4 Camera::drawnCameraToWorldMatrix() const {
  const Transform* t = transform();
  if (!t) return Matrix4x4::identity();
  const Quaternion rotation = t->rotation() * Quaternion::AngleAxis(shakeRoll_, Vector3::forward());
  // The offset is turned by the unrolled rotation, so a roll does not change the direction of the
  // displacement.
  return Matrix4x4::TRS(t->position() + t->rotation() * shakeOffset_, rotation, Vector3::one());
}

// Maps camera space (z forward, left-handed) to clip space: x, y to [-w, w] and z from the near
// plane (-w) to the far plane (+w), w = the point's depth. No axis is flipped, so the handedness
// of the world carries through to the screen (front faces wind clockwise).
Matrix4x4 Camera::projectionMatrix() const {
  Matrix4x4 p;
  const float n = near_, f = far_, a = aspect();
  if (orthographic_) {
    const float s = orthographicSize_ > 1e-6f ? orthographicSize_ : 1e-6f;
    p.at(0, 0) = 1.0f / (s * a);
    p.at(1, 1) = 1.0f / s;
    p.at(2, 2) = 2.0f / (f - n);
    p.at(2, 3) = -(f + n) / (f - n);
    return p;
  }
  const float c = 1.0f / std::tan(fieldOfView_ * 0.5f * kDeg2Rad);
  p.at(0, 0) = c / a;
  p.at(1, 1) = c;
  // With near 1 and far 3 these two terms are 2 and -3: depth 1 gives -1 over w = 1, and depth 3
  // gives 3 over w = 3, so the planes land on -1 and +1.
  p.at(2, 2) = (f + n) / (f - n);
  p.at(2, 3) = -2.0f * f * n / (f - n);
  p.at(3, 2) = 1.0f;
  p.at(3, 3) = 0.0f;
  return p;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 v = worldToCameraMatrix().MultiplyPoint(world);
  const float a = aspect();
  if (orthographic_) {
    const float s = orthographicSize_;
    return {v.x / (s * a) * 0.5f + 0.5f, v.y / s * 0.5f + 0.5f, v.z};
  }
  const float t = std::tan(fieldOfView_ * 0.5f * kDeg2Rad);
  // Keeps a point level with the eye from dividing by zero. A point behind the camera comes out
  // mirrored, so callers must check that the returned z is positive.
  const float z = std::fabs(v.z) > 1e-7f ? v.z : 1e-7f;
  return {v.x / (z * t * a) * 0.5f + 0.5f, v.y / (z * t) * 0.5f + 0.5f, v.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
  Rect r = pixelRect();
  return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
  Rect r = pixelRect();
  return {(screen.x - r.x) / r.width, (screen.y - r.y) / r.height, screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  const float a = aspect();
  const float nx = viewport.x * 2.0f - 1.0f, ny = viewport.y * 2.0f - 1.0f;
  Vector3 local;
  if (orthographic_) {
    local = {nx * orthographicSize_ * a, ny * orthographicSize_, viewport.z};
  } else {
    const float t = std::tan(fieldOfView_ * 0.5f * kDeg2Rad);
    // The sideways offset grows with depth, so in perspective z = 0 gives the camera's position
    // for every viewport point.
    local = {nx * t * a * viewport.z, ny * t * viewport.z, viewport.z};
  }
  return cameraToWorldMatrix().MultiplyPoint(local);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
  Vector3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, near_});
  // Orthographic rays all run parallel to the forward axis; perspective rays fan out from the eye
  // through the near plane.
  if (orthographic_) return Ray(nearPoint, transform() ? transform()->forward() : Vector3::forward());
  Vector3 eye = transform() ? transform()->position() : Vector3::zero();
  return Ray(nearPoint, nearPoint - eye);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace engine
