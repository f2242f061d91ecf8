/*
 * Fits a view around points by working in camera space, where each frustum side is a line of fixed
 * slope, and measures how large the view is at a given depth.
 */
#include "game/camera/camera_util.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"

namespace CameraUtil {

engine::Vector3 GetFocusPosition(const engine::Camera& camera, std::vector<engine::Vector3>& points, float x0, float y0,
                                 float x1, float y1) {
  const engine::Transform& t = *camera.transform();
  for (auto& p : points) p = t.InverseTransformPoint(p);
  float ex = std::numeric_limits<float>::max(), hx = std::numeric_limits<float>::lowest();
  float gy = std::numeric_limits<float>::max(), fy = std::numeric_limits<float>::lowest();
  for (const auto& p : points) {
    // Each point is slid along the side's slope to depth zero; the outermost results are the lines
    // the frustum sides must lie on. The list must not be empty, or the bounds keep their extreme
    // start values.
    ex = std::min(ex, p.x - p.z * x0);
    hx = std::max(hx, p.x - p.z * x1);
    gy = std::min(gy, p.y - p.z * y0);
    fy = std::max(fy, p.y - p.z * y1);
  }
  float dy = (fy - gy) / (y0 - y1);
  // Depth where the two side lines cross. With slopes -1 and 1 and points at x -2 and 2, z 0, this
  // is 4 / -2 = -2: two units back.
  float dx = (hx - ex) / (x0 - x1);
  // The smaller depth is the one further back, so the tighter axis decides and the other gets
  // spare room.
  engine::Vector3 local{ex + dx * x0, gy + dy * y0, std::min(dx, dy)};
  return t.TransformPoint(local);
}

engine::Vector3 GetFocusPosition(const engine::Camera& camera, std::vector<engine::Vector3>& points) {
  float y1 = std::tan(camera.fieldOfView() * 0.5f * engine::kDeg2Rad);
  float x1 = y1 * camera.aspect();
  return GetFocusPosition(camera, points, -x1, -y1, x1, y1);
}

engine::Vector2 CalcFrustum(const engine::Camera& camera, engine::Vector3 point) {
  const engine::Transform& t = *camera.transform();
  // Depth along the view direction, not straight distance; a point behind the camera counts like
  // one in front.
  float d = std::fabs(engine::Vector3::Dot(point - t.position(), t.forward()));
  float h = 2.0f * d * std::tan(camera.fieldOfView() * 0.5f * engine::kDeg2Rad);
  return {h * camera.aspect(), h};
}

}  // namespace CameraUtil
