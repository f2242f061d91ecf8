#pragma once
// Debug spokes from an object's origin, drawn on the polyline of the same object. Each client takes
// a ticket (a vertex index) and sets that vertex; tickets advance by two, so the vertex after each
// spoke stays at the origin and the line returns there between spokes.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"

namespace drone {

class polyline;

class lineDrawer : public engine::ComponentBase<lineDrawer> {
 public:
  void Awake() override;

  int getTicket() {
    int t = ticket;
    ticket += 2;
    return t;
  }
  // Sets the vertex of a ticket (ignored without a polyline).
  void drawPosition(int t, engine::Vector3 point);

  int initialPosition = 0;
  int lengthOfLineRenderer = 20;
  int ticket = 0;
  engine::Ref<polyline> lr;
};

}  // namespace drone
