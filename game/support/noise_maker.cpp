/*
 * Fills a 3-D texture with tiling gradient noise. Generate finds or creates the engine's one
 * NoiseTexture3D, has Compute fill a buffer from this component's settings and copies the
 * overlapping part into the texture. Compute evaluates NoiseKernel for each texel, which adds
 * octaves of GradientNoise, whose lattice gradients come from Hash. No random state is kept, so
 * equal settings repeat the same values.
 */
#include "game/support/noise_maker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace {

constexpr int kGroup = 8;   // texels per work group along each axis
constexpr int kOctaves = 3;

// Mixes a lattice point and the seed into 32 bits. The arithmetic is unsigned because it is meant
// to wrap, and signed overflow would be undefined; the shift pairs rotate the state by 13 bits
// between coordinates.
std::uint32_t Hash(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(seed) * 0x9E3779B9u;
  h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<std::uint32_t>(z) * 0x27D4EB2Fu;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// Dot product of the lattice point's gradient (one of the twelve cube edge directions) with (dx, dy, dz).
float GradientDot(std::uint32_t hash, float dx, float dy, float dz) {
  switch (hash % 12u) {
    case 0: return dx + dy;
    case 1: return -dx + dy;
    case 2: return dx - dy;
    case 3: return -dx - dy;
    case 4: return dx + dz;
    case 5: return -dx + dz;
    case 6: return dx - dz;
    case 7: return -dx - dz;
    case 8: return dy + dz;
    case 9: return -dy + dz;
    case 10: return dy - dz;
    default: return -dy - dz;
  }
}

// Runs from 0 to 1 with zero slope and zero curvature at both ends, so the noise shows no creases
// where lattice cells meet.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Maps negative indices into the period as well: −1 with period 4 gives 3. The period must not be
// 0.
std::int32_t Wrap(std::int32_t i, std::int32_t period) { return ((i % period) + period) % period; }

// Gradient noise in about [−1, 1], periodic with `period` lattice cells along each axis so that the
// texture tiles when the cell counts come out whole.
float GradientNoise(float x, float y, float z, const std::int32_t period[3], std::int32_t seed) {
  // floor rather than a plain cast, which would round negative coordinates towards zero and give
  // offsets outside [0, 1).
  const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy), iz = static_cast<std::int32_t>(fz);
  const float dx = x - fx, dy = y - fy, dz = z - fz;
  float corner[8];
  for (int c = 0; c < 8; ++c) {
    // The bits of c pick the corner: bit 0 is x, bit 1 is y, bit 2 is z, so c = 5 is the corner
    // (1, 0, 1). The interpolation below relies on this order, blending along x first, then y,
    // then z.
    const int ox = c & 1, oy = (c >> 1) & 1, oz = (c >> 2) & 1;
    // Wrapping after adding the offset makes the far side of the last cell use the gradients of
    // cell 0, which is what lets the texture tile.
    const std::uint32_t h = Hash(Wrap(ix + ox, period[0]), Wrap(iy + oy, period[1]), Wrap(iz + oz, period[2]), seed);
    corner[c] = GradientDot(h, dx - static_cast<float>(ox), dy - static_cast<float>(oy), dz - static_cast<float>(oz));
  }
  const float u = Fade(dx), v = Fade(dy), w = Fade(dz);
  const float x00 = Lerp(corner[0], corner[1], u), x10 = Lerp(corner[2], corner[3], u);
  const float x01 = Lerp(corner[4], corner[5], u), x11 = Lerp(corner[6], corner[7], u);
  return Lerp(Lerp(x00, x10, v), Lerp(x01, x11, v), w);
}

// One texel of the compute step: a few octaves of gradient noise mapped to [0, 1].
float NoiseKernel(int x, int y, int z, int size, int height, float noiseSize, std::int32_t seed) {
  float sum = 0, amplitude = 0.5f, total = 0;
  float frequency = noiseSize / kGroup;
  for (int octave = 0; octave < kOctaves; ++octave) {
    // Lattice cells across the whole texture: 32 texels at a frequency of 1/8 give 4, then 8 and
    // 16 in the next octaves. The lower limit of 1 keeps Wrap from dividing by zero.
    const std::int32_t period[3] = {
        std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(static_cast<float>(size) * frequency))),
        std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(static_cast<float>(height) * frequency))),
        std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(static_cast<float>(size) * frequency)))};
    // Each octave has its own seed, so the layers do not repeat the same gradients at different
    // scales.
    sum += amplitude * GradientNoise(static_cast<float>(x) * frequency, static_cast<float>(y) * frequency,
                                     static_cast<float>(z) * frequency, period, seed + octave);
    total += amplitude;
    amplitude *= 0.5f;
    frequency *= 2;
  }
  // Dividing by the summed amplitudes (0.5 + 0.25 + 0.125 = 0.875) brings the sum back to the
  // range of one octave. The noise is 0 on lattice points, so texel (0, 0, 0) comes out as 0.5 for
  // any seed.
  return std::clamp(0.5f + 0.5f * sum / total, 0.0f, 1.0f);
}

}  // namespace

void NoiseMaker::Compute(int sizeXZ, int sizeY, float cells, std::int32_t noiseSeed, std::vector<float>& result) {
  // Negative sizes count as 0 and give an empty result.
  const int sx = std::max(0, sizeXZ), sy = std::max(0, sizeY);
  result.assign(static_cast<size_t>(sx) * static_cast<size_t>(sx) * static_cast<size_t>(sy), 0.0f);
  // The dispatch covers (size / 8, height / 8, size / 8) work groups.
  const int nx = sx / kGroup * kGroup, ny = sy / kGroup * kGroup;
  // A size of 20 is computed up to index 15; texels 16 to 19 keep the 0 from the assign above.
  for (int z = 0; z < nx; ++z)
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x)
        result[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(sx) +
               static_cast<size_t>(z) * static_cast<size_t>(sx) * static_cast<size_t>(sy)] =
            NoiseKernel(x, y, z, sx, sy, cells, noiseSeed);
}

void NoiseMaker::Generate() {
  engine::Engine& e = engine();
  NoiseTexture3D* texture = e.Get<NoiseTexture3D>();
  if (!texture) {
    auto created = std::make_shared<NoiseTexture3D>();
    created->width = size;
    created->height = height;
    created->depth = size;
    // The raw pointer is taken before the move hands the object to the engine.
    texture = created.get();
    e.Provide<NoiseTexture3D>(std::move(created));
  }
  std::vector<float> buffer;
  Compute(size, height, noiseSize, seed, buffer);
  // The texture keeps the size it was created with; the values land where the sizes agree.
  texture->texels.assign(static_cast<size_t>(std::max(0, texture->width)) * static_cast<size_t>(std::max(0, texture->height)) *
                             static_cast<size_t>(std::max(0, texture->depth)),
                         0.0f);
  // Taking the smaller extent keeps both indices in range when the settings have changed since the
  // texture was created. The two sides use their own strides, so rows still line up when the
  // widths differ.
  const int w = std::min(texture->width, size), h = std::min(texture->height, height), d = std::min(texture->depth, size);
  for (int z = 0; z < d; ++z)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        texture->texels[static_cast<size_t>(x + y * texture->width + z * texture->width * texture->height)] =
            buffer[static_cast<size_t>(x + y * size + z * size * height)];
}

NoiseTexture3D* NoiseMaker::tex3D() const { return engine().Get<NoiseTexture3D>(); }
