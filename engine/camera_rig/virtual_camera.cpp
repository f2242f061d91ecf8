#include "engine/camera_rig/virtual_camera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"

namespace engine {

namespace {

// One axis of the view (across or up) in the camera's axes: the members' offsets along it, their
// depths along the forward axis and their rooms, against the framed part of the view, whose edges
// have the slopes `kLo` < `kHi` (offset over depth).
struct AxisFit {
  float kLo = -1, kHi = 1;
  float lo = std::numeric_limits<float>::lowest();  // max over members of (s + room - kHi z)
  float hi = std::numeric_limits<float>::max();     // min over members of (s - room - kLo z)

  // A member at offset s and depth z with `room` is inside for the camera's offset c and depth cz
  // when kLo (z - cz) <= s - room - c and s + room - c <= kHi (z - cz).
  void Add(float s, float z, float room) {
    lo = std::max(lo, s + room - kHi * z);
    hi = std::min(hi, s - room - kLo * z);
  }
  // The deepest camera depth along forward at which every member fits this axis.
  float Depth() const { return (hi - lo) / (kHi - kLo); }
  // At camera depth `cz` the offset may lie in [lo + kHi cz, hi + kLo cz]: the one nearest to
  // putting the point (s, z) on the middle of the framed part.
  float Offset(float cz, float s, float z) const {
    const float a = lo + kHi * cz, b = hi + kLo * cz;
    const float want = s - 0.5f * (kLo + kHi) * (z - cz);
    if (a > b) return 0.5f * (a + b);
    return std::clamp(want, a, b);
  }
};

}  // namespace

bool VirtualCamera::FramingPosition(const TargetGroup& group, Quaternion rotation, float fovDegrees, float aspect,
                                    const Framing& framing, Vector3& out) {
  Vector3 centre;
  if (!group.Centre(centre)) return false;
  const Vector3 right = rotation * Vector3::right(), up = rotation * Vector3::up(), forward = rotation * Vector3::forward();
  const float ky = std::tan(std::clamp(fovDegrees, 1.0f, 179.0f) * 0.5f * kDeg2Rad);
  const float kx = ky * std::max(aspect, 0.01f);
  // The framed part of the view leaves out the insets at the top and the bottom.
  const float top = std::clamp(framing.insetTop, 0.0f, 0.45f), bottom = std::clamp(framing.insetBottom, 0.0f, 0.45f);
  AxisFit across{-kx, kx}, vertical{-ky + 2 * ky * bottom, ky - 2 * ky * top};
  const float shareUp = std::max(framing.margin, 0.0f), shareAcross = std::max(framing.marginAcross, 0.0f);
  for (const TargetGroup::Member& m : group.members()) {
    const Transform* t = m.target.get();
    if (!t || m.weight <= 0) continue;
    const Vector3 p = t->position();
    const float z = Vector3::Dot(p, forward);
    across.Add(Vector3::Dot(p, right), z, m.radius * shareAcross);
    vertical.Add(Vector3::Dot(p, up), z, m.radius * shareUp);
  }
  const float zc = Vector3::Dot(centre, forward);
  const float cz = std::min({across.Depth(), vertical.Depth(), zc - framing.minimumDistance});
  const float cx = across.Offset(cz, Vector3::Dot(centre, right), zc);
  const float cy = vertical.Offset(cz, Vector3::Dot(centre, up), zc);
  out = right * cx + up * cy + forward * cz;
  return true;
}

void VirtualCamera::LateUpdate() {
  Camera* cam = outputCamera.get();
  if (cam) cam->set_fieldOfView(fieldOfView);
  Vector3 goal;
  const float aspect = cam ? cam->aspect() : 9.0f / 16.0f;
  if (TargetGroup* group = follow.get();
      group && FramingPosition(*group, transform()->rotation(), fieldOfView, aspect, framing, goal)) {
    float dt = engine().time().deltaTime();
    float k = (damping <= 0 || snapNext_) ? 1.0f : 1.0f - std::exp(-3.0f * dt / damping);
    snapNext_ = false;
    transform()->set_position(Vector3::LerpUnclamped(transform()->position(), goal, k));
  }
  if (cam) cam->transform()->SetPositionAndRotation(transform()->position(), transform()->rotation());
}

}  // namespace engine
