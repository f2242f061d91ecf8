#pragma once
// One named camera set-up: lens and pose applied for the whole run.
#include <string>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

struct CameraSettings {
  std::string name;
  bool fov = false;
  float fovValue = 0;
  bool pos = false;
  engine::Vector3 posValue{};
  bool rot = false;
  engine::Quaternion rotValue{};
};
