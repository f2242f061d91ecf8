#pragma once
// What a visible part of the flight sandbox looks like: a simple shape of a given size and colour,
// centred on its object and turned with it, for a renderer to draw.
#include "engine/core/component.h"
#include "engine/math/vector3.h"

namespace drone {

class modelPart : public engine::ComponentBase<modelPart> {
 public:
  enum class Shape { Box, Cylinder, Sphere };

  Shape shape = Shape::Box;
  // Box: full extents; cylinder: diameter in x and y, height along z; sphere: diameter in x.
  engine::Vector3 size{1, 1, 1};
  engine::Vector4 colour{1, 1, 1, 1};
};

}  // namespace drone
