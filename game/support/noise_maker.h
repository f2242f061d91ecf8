#pragma once
// Generates the 3-D noise texture of the fog: size × height × size texels of one float channel,
// filled by a compute step run on the CPU (eight by eight by eight texels per work group, as a
// compute shader would be dispatched). The same seed and settings always give the same texels.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"

// A 3-D texture with one float channel, texel (x, y, z) at x + y × width + z × width × height.
struct NoiseTexture3D {
  int width = 0;
  int height = 0;
  int depth = 0;
  std::vector<float> texels;
};

class NoiseMaker : public engine::ComponentBase<NoiseMaker> {
 public:
  int size = 32;        // texels along x and z
  int height = 16;      // texels along y
  float noiseSize = 1;  // noise cells per 8 texels
  std::int32_t seed = 0;

  // Fills the shared noise texture (created on first use, one per engine) from the compute step.
  // Bound to the Space key once the engine reads keys; the fog material picks the texture up as
  // "_Noise" once the renderer offers materials.
  void Generate();

  // The shared texture of this engine, or nullptr before the first Generate.
  NoiseTexture3D* tex3D() const;

  // The compute step: writes sizeXZ × sizeXZ × sizeY floats in [0, 1] to `result` (resized to fit),
  // covering whole work groups of 8 × 8 × 8 texels (texels outside them stay 0); `cells` noise cells
  // per 8 texels.
  static void Compute(int sizeXZ, int sizeY, float cells, std::int32_t noiseSeed, std::vector<float>& result);
};
