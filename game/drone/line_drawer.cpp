/*
 * Gives the polyline its vertices on waking, with those from initialPosition onward at the origin,
 * and later moves single ones.
 */
#include "game/drone/line_drawer.h"

#include "engine/core/game_object.h"
#include "game/drone/polyline.h"

namespace drone {

void lineDrawer::Awake() {
  lr = GetComponent<polyline>();
  // Set before the early return, so tickets work without a polyline too.
  ticket = initialPosition;
  if (!lr) return;
  lr->set_positionCount(lengthOfLineRenderer);
  for (int k = initialPosition; k < lengthOfLineRenderer; ++k) lr->SetPosition(k, engine::Vector3::zero());
}

void lineDrawer::drawPosition(int t, engine::Vector3 point) {
  if (polyline* p = lr.get()) p->SetPosition(t, point);
}

}  // namespace drone
