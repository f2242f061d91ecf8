#pragma once
// Ray helpers for touch input.
#include "engine/math/vector3.h"

class RaycastUtil {
 public:
  // Where the line origin + t·direction meets the plane through planePosition with normal planeUp:
  // t = (planePosition·planeUp − origin·planeUp) ÷ (direction·planeUp). The direction must not be
  // parallel to the plane (the division would be by zero).
  static engine::Vector3 Plane(engine::Vector3 origin, engine::Vector3 direction, engine::Vector3 planePosition,
                               engine::Vector3 planeUp) {
    using V = engine::Vector3;
    const float t = (V::Dot(planePosition, planeUp) - V::Dot(origin, planeUp)) / V::Dot(direction, planeUp);
    return origin + direction * t;
  }
};
