#include "engine/camera_rig/virtual_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace engine {

Vector3 VirtualCamera::FramingPosition(Vector3 centre, float radius, Vector3 forward, float fovDegrees, float aspect,
                                       float margin) {
  float halfV = fovDegrees * 0.5f * kDeg2Rad;
  float halfH = std::atan(std::tan(halfV) * std::max(aspect, 0.01f));
  float limiting = std::min(halfV, halfH);
  float distance = radius * margin / std::max(std::sin(limiting), 0.01f);
  return centre - forward.normalized() * distance;
}

void VirtualCamera::LateUpdate() {
  Camera* cam = outputCamera.get();
  if (cam) cam->set_fieldOfView(fieldOfView);
  Vector3 centre;
  float radius;
  if (TargetGroup* group = follow.get(); group && group->BoundingSphere(centre, radius)) {
    float aspect = cam ? cam->aspect() : 9.0f / 16.0f;
    Vector3 goal = FramingPosition(centre, radius, transform()->forward(), fieldOfView, aspect, framingMargin);
    float dt = engine().time().deltaTime();
    float k = (damping <= 0 || snapNext_) ? 1.0f : 1.0f - std::exp(-3.0f * dt / damping);
    snapNext_ = false;
    transform()->set_position(Vector3::LerpUnclamped(transform()->position(), goal, k));
  }
  if (cam) cam->transform()->SetPositionAndRotation(transform()->position(), transform()->rotation());
}

}  // namespace engine
