/*
 * Builds grey crack pictures from fixed recipes. Make picks a Style by path, Draw seeds a
 * generator from it and starts the main cracks, and Crack walks each one, stamping spots on a
 * shared Canvas and calling itself for side branches; the Canvas then becomes a texture. One
 * generator is passed by reference through the whole drawing, so adding, dropping or reordering a
 * random draw changes everything drawn after it.
 */
#include "game/combat/crack_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/resources.h"
#include "engine/render/texture.h"

namespace CrackTextures {
namespace {

// Make fills this by position, so the order of the fields must match its lists.
struct Style {
  unsigned seed;
  int cracks;        // main cracks, from points near the middle
  int steps;         // segments per main crack
  float stepLength;  // pixels per segment, at size 128
  float width;       // half width in pixels of a main crack, at size 128
  float branching;   // chance per segment of a side branch
  float wander;      // radians of turn per segment
};

class Canvas {
 public:
  Canvas(int size) : size_(size), value_(static_cast<size_t>(size * size), 1.0f) {}

  // Darkens a round spot; cracks are the union of such spots along their path.
  void Spot(float cx, float cy, float radius, float darkness) {
    // The box reaches a pixel past the radius to take in the soft edge; the loops clip it to the
    // canvas, so a crack may run off the side.
    const int x0 = static_cast<int>(std::floor(cx - radius - 1)), x1 = static_cast<int>(std::ceil(cx + radius + 1));
    const int y0 = static_cast<int>(std::floor(cy - radius - 1)), y1 = static_cast<int>(std::ceil(cy + radius + 1));
    for (int y = std::max(0, y0); y <= std::min(size_ - 1, y1); ++y)
      for (int x = std::max(0, x0); x <= std::min(size_ - 1, x1); ++x) {
        const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
        const float cover = std::clamp(radius + 0.5f - d, 0.0f, 1.0f);  // soft edge, one pixel wide
        float& v = value_[static_cast<size_t>(y * size_ + x)];
        // Taking the minimum keeps overlapping spots from adding up: at darkness 0.78 a crack
        // never falls below 0.22, grey 56 of 255.
        v = std::min(v, 1.0f - darkness * cover);
      }
  }

  std::shared_ptr<engine::Texture2D> ToTexture() const {
    auto tex = std::make_shared<engine::Texture2D>(size_, size_, true);
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) {
        const auto g = static_cast<std::uint8_t>(std::lround(value_[static_cast<size_t>(y * size_ + x)] * 255.0f));
        tex->SetPixel32(x, y, {g, g, g, 255});
      }
    tex->set_wrapMode(engine::TextureWrapMode::Clamp);
    tex->Apply();
    return tex;
  }

 private:
  int size_;
  std::vector<float> value_;
};

void Crack(Canvas& canvas, std::mt19937& rng, float x, float y, float angle, int steps, float step, float width,
           float branching, float wander, int depth) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int i = 0; i < steps; ++i) {
    angle += (unit(rng) * 2 - 1) * wander;
    const float len = step * (0.6f + 0.8f * unit(rng));
    const float nx = x + std::cos(angle) * len, ny = y + std::sin(angle) * len;
    const float w = width * (1.0f - 0.6f * static_cast<float>(i) / static_cast<float>(steps));  // tapers
    // Spots lie close enough to merge into a line: a length of 6 gives 8 intervals of 0.75 pixels.
    const int dots = std::max(2, static_cast<int>(len / 0.7f));
    for (int k = 0; k <= dots; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(dots);
      canvas.Spot(x + (nx - x) * t, y + (ny - y) * t, w, 0.78f);
    }
    x = nx;
    y = ny;
    // The depth limit ends the recursion: main cracks are depth 0, and branches of depth 2 grow
    // none.
    if (depth < 2 && unit(rng) < branching) {
      const float side = unit(rng) < 0.5f ? -1.0f : 1.0f;
      // A branch leaves 0.5 to 1.2 radians to one side with half the steps that remain, at least
      // 2: at i = 2 of 9 it gets 3.
      Crack(canvas, rng, x, y, angle + side * (0.5f + unit(rng) * 0.7f), std::max(2, (steps - i) / 2), step * 0.8f,
            w * 0.7f, branching * 0.6f, wander, depth + 1);
    }
  }
}

std::shared_ptr<engine::Texture2D> Draw(const Style& s, int size) {
  Canvas canvas(size);
  std::mt19937 rng(s.seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float k = static_cast<float>(size) / 128.0f;
  const float pi = 3.14159265f;
  for (int c = 0; c < s.cracks; ++c) {
    // Main cracks leave a point near the middle, spread round it.
    const float x = static_cast<float>(size) * (0.35f + 0.3f * unit(rng));
    const float y = static_cast<float>(size) * (0.35f + 0.3f * unit(rng));
    // Each crack starts within the first 60% of its own sector, so they can't bunch: with 3
    // cracks, neighbours start at least 48 degrees apart.
    const float a = 2 * pi * (static_cast<float>(c) + unit(rng) * 0.6f) / static_cast<float>(s.cracks);
    Crack(canvas, rng, x, y, a, s.steps, s.stepLength * k, s.width * k, s.branching, s.wander, 0);
  }
  return canvas.ToTexture();
}

}  // namespace

std::shared_ptr<engine::Texture2D> Make(std::string_view path, int size) {
  if (path == kCrack1) return Draw({11u, 3, 9, 6.0f, 0.9f, 0.25f, 0.45f}, size);
  if (path == kCrack2) return Draw({23u, 6, 12, 6.5f, 1.3f, 0.45f, 0.45f}, size);
  if (path == kCrackB1) return Draw({37u, 5, 7, 5.0f, 1.0f, 0.55f, 0.7f}, size);
  if (path == kCrackB2) return Draw({41u, 9, 10, 5.5f, 1.5f, 0.7f, 0.7f}, size);
  return nullptr;
}

void Register(engine::Resources& resources) {
  for (std::string_view path : {kCrack1, kCrack2, kCrackB1, kCrackB2})
    resources.Register<engine::Texture2D>(std::string(path), Make(path));
}

}  // namespace CrackTextures
