#pragma once
// Scene-wide drawing settings: fog, ambient light and shadow range.
#include "engine/render/color.h"

namespace engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
  bool fog = false;
  Color fogColor{0.7f, 0.8f, 0.9f, 1.0f};
  FogMode fogMode = FogMode::Linear;
  float fogStartDistance = 20.0f;  // Linear: fog begins here (distance from the camera)
  float fogEndDistance = 120.0f;   // Linear: fully fogged from here
  float fogDensity = 0.01f;        // Exponential modes
  // Ambient light from above and below (blended by the surface normal's height).
  Color ambientSkyColor{0.55f, 0.60f, 0.70f, 1.0f};
  Color ambientGroundColor{0.30f, 0.30f, 0.32f, 1.0f};
  // Shadows are cast within this distance in front of the main camera.
  float shadowDistance = 60.0f;
  int shadowMapSize = 2048;
};

}  // namespace engine
