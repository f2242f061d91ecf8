#pragma once
// A sprite: a rectangle of a texture with a pivot, drawn by sprite renderers and interface images.
#include <memory>

#include "engine/core/object.h"
#include "engine/math/vector3.h"
#include "engine/render/texture.h"

namespace engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  constexpr bool operator==(const Rect&) const = default;
};

class Sprite : public Object {
 public:
  // `rect` in texture pixels (origin bottom-left); `pivot` normalised within the rect (0.5, 0.5 =
  // centre); `pixelsPerUnit` sets the world size of a sprite renderer.
  Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
         float pixelsPerUnit = 100.0f)
      : texture_(std::move(texture)), rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit) {}
  // The whole texture.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Vector2 pivot = {0.5f, 0.5f},
                                        float pixelsPerUnit = 100.0f) {
    Rect r{0, 0, texture ? static_cast<float>(texture->width()) : 0.0f,
           texture ? static_cast<float>(texture->height()) : 0.0f};
    return std::make_shared<Sprite>(std::move(texture), r, pivot, pixelsPerUnit);
  }

  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  Rect rect() const { return rect_; }
  Vector2 pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // Texture coordinates of the rect's corners: (u0, v0) bottom-left, (u1, v1) top-right.
  void uv(float& u0, float& v0, float& u1, float& v1) const {
    float w = texture_ ? static_cast<float>(texture_->width()) : 1.0f;
    float h = texture_ ? static_cast<float>(texture_->height()) : 1.0f;
    u0 = rect_.x / w;
    v0 = rect_.y / h;
    u1 = rect_.xMax() / w;
    v1 = rect_.yMax() / h;
  }

 private:
  std::shared_ptr<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_;
  float pixelsPerUnit_;
};

}  // namespace engine
