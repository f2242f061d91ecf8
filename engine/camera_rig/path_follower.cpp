/*
 * Moves an object along a polyline by distance travelled. Each frame PathFollower adds to its
 * distance, reads the waypoints afresh, so moved children take effect at once, and has Evaluate
 * turn the distance into a position and a direction.
 */
#include "engine/camera_rig/path_follower.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {

void WaypointPath::Points(std::vector<Vector3>& out) const {
  out.clear();
  for (Transform* c : transform()->children()) out.push_back(c->position());
}

float WaypointPath::Length(const std::vector<Vector3>& p, bool looped) {
  float len = 0;
  for (size_t i = 1; i < p.size(); ++i) len += Vector3::Distance(p[i - 1], p[i]);
  if (looped && p.size() > 1) len += Vector3::Distance(p.back(), p.front());
  return len;
}

// Walks the segments, taking each length off `d` until the rest fits. On a looped square of side
// 10, distance 45 wraps to 5, halfway along the first side; -5 wraps to 35. With no points,
// `position` is left untouched.
void WaypointPath::Evaluate(const std::vector<Vector3>& p, bool looped, float d, Vector3& position,
                            Vector3& direction) {
  direction = Vector3::forward();
  if (p.empty()) return;
  if (p.size() == 1) {
    position = p[0];
    return;
  }
  float total = Length(p, looped);
  if (looped && total > 0) {
    d = std::fmod(d, total);
    if (d < 0) d += total;
  }
  size_t segments = looped ? p.size() : p.size() - 1;
  for (size_t i = 0; i < segments; ++i) {
    Vector3 a = p[i], b = p[(i + 1) % p.size()];
    float len = Vector3::Distance(a, b);
    // The last segment takes whatever remains, so rounding cannot run off the list and an open
    // path stops at its end.
    if (d <= len || i + 1 == segments) {
      float t = len > 0 ? std::min(d / len, 1.0f) : 0;
      position = Vector3::LerpUnclamped(a, b, t);
      if (len > 0) direction = (b - a) / len;
      return;
    }
    d -= len;
  }
}

void PathFollower::Update() {
  WaypointPath* p = path.get();
  if (!p) return;
  distance += speed * engine().time().deltaTime();
  p->Points(points_);
  if (points_.empty()) return;
  Vector3 pos, dir;
  WaypointPath::Evaluate(points_, p->looped, distance, pos, dir);
  transform()->SetPositionAndRotation(pos, Quaternion::LookRotation(dir));
}

}  // namespace engine
