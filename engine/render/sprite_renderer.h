#pragma once
// Draws a sprite as a quad in the object's xy plane (facing -z), sized by its pixels per unit and
// placed by its pivot, tinted by `color`. Sprites are blended and drawn after opaque surfaces.
#include <memory>

#include "engine/render/color.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

class SpriteRenderer final : public ComponentBase<SpriteRenderer, Renderer> {
 public:
  RendererKind kind() const override { return RendererKind::Sprite; }

  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void set_sprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
  Color color() const { return color_; }
  void set_color(Color c) { color_ = c; }
  bool flipX() const { return flipX_; }
  void set_flipX(bool on) { flipX_ = on; }
  bool flipY() const { return flipY_; }
  void set_flipY(bool on) { flipY_ = on; }

 private:
  std::shared_ptr<Sprite> sprite_;
  Color color_ = Color::white();
  bool flipX_ = false;
  bool flipY_ = false;
};

}  // namespace engine
