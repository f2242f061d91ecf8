#pragma once
// The screen-space quads that the user interface draws each frame, after every 3-D camera.
//
// Coordinates are screen pixels with the origin at the bottom-left corner; quads are drawn in the
// order they were added (back to front), alpha-blended, without depth testing. The list is an
// engine service (engine.Get<engine::UiDrawList>()) that the interface layer fills before drawing.
#include <cstddef>
#include <vector>

namespace engine {

class Texture2D;

struct UiQuad {
  float x0, y0, x1, y1;  // pixel rectangle, (x0, y0) bottom-left
  float u0, v0, u1, v1;  // texture coordinates at (x0, y0) and (x1, y1); v = 0 is the bottom row
  float r, g, b, a;      // tint, multiplied with the texture
  const Texture2D* texture;  // nullptr = white
};

class UiDrawList {
 public:
  void Clear() { quads_.clear(); }
  void Add(const UiQuad& quad) { quads_.push_back(quad); }
  const std::vector<UiQuad>& quads() const { return quads_; }
  std::vector<UiQuad>& mutableQuads() { return quads_; }
  // Keeps storage for `n` quads so that steady frames do not allocate.
  void Reserve(std::size_t n) { quads_.reserve(n); }

 private:
  std::vector<UiQuad> quads_;
};

}  // namespace engine
