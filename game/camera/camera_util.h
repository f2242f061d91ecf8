#pragma once
// Stand-alone framing math for a perspective camera.
#include <vector>

#include "engine/math/vector3.h"

namespace engine {
class Camera;
}

namespace CameraUtil {

// The camera position (world space) from which every point fits the view, keeping the camera's
// rotation; slopes x0 <= x/z <= x1 and y0 <= y/z <= y1 describe the frustum in camera space.
// `points` is overwritten with the points in the camera's local space.
engine::Vector3 GetFocusPosition(const engine::Camera& camera, std::vector<engine::Vector3>& points, float x0, float y0,
                                 float x1, float y1);
// The same with the camera's own field of view and aspect.
engine::Vector3 GetFocusPosition(const engine::Camera& camera, std::vector<engine::Vector3>& points);
// Width and height of the view at the depth of `point`.
engine::Vector2 CalcFrustum(const engine::Camera& camera, engine::Vector3 point);

}  // namespace CameraUtil
