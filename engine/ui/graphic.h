#pragma once
// Drawable screen elements: Graphic (the base: colour, hit-test target), Image (a sprite or plain
// colour) and RawImage (a texture with a uv rectangle). Each needs a RectTransform on its object
// (added on Awake when missing) and a Canvas above it to be drawn.
#include <memory>

#include "engine/core/component.h"
#include "engine/render/color.h"
#include "engine/render/sprite.h"

namespace engine {

class Canvas;
class RectTransform;
class UiDrawList;

class Graphic : public Component {
 public:
  Graphic() = default;
  Graphic(const Graphic& o) : Component(o), color_(o.color_), raycastTarget_(o.raycastTarget_) {}

  Color color() const { return color_; }
  void set_color(Color c) { color_ = c; }
  // Whether the element takes pointer events (and blocks them for whatever is behind it).
  bool raycastTarget() const { return raycastTarget_; }
  void set_raycastTarget(bool on) { raycastTarget_ = on; }

  RectTransform* rectTransform() const;
  // The nearest canvas above (or on) this element's object.
  Canvas* canvas() const;

  // Whether a screen point (pixels) falls on this element.
  virtual bool HitTest(Vector2 screenPoint) const;
  // Adds this element's quads (screen pixels) to the list.
  virtual void Populate(UiDrawList& list) = 0;
  // The texture the quads sample (nullptr = none); the UI keeps it alive while a list names it.
  virtual std::shared_ptr<Texture2D> mainTexture() const { return nullptr; }

  void Awake() override;
  // Tell the canvases above that their list of visible graphics needs gathering again.
  void OnEnable() override;
  void OnDisable() override;

 private:
  Color color_ = Color::white();
  bool raycastTarget_ = true;
};

// A sprite stretched over the rectangle, tinted by the colour; without a sprite, a plain rectangle.
class Image final : public ComponentBase<Image, Graphic> {
 public:
  Image() = default;
  Image(const Image&) = default;

  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void set_sprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
  // Keep the sprite's proportions inside the rectangle (centred).
  bool preserveAspect = false;

  // Sizes the rectangle to the sprite's pixel size (anchors kept).
  void SetNativeSize();

  void Populate(UiDrawList& list) override;
  std::shared_ptr<Texture2D> mainTexture() const override { return sprite_ ? sprite_->texture() : nullptr; }

 private:
  std::shared_ptr<Sprite> sprite_;
};

// A texture (or render texture) over the rectangle, sampled in `uvRect` (normalised).
class RawImage final : public ComponentBase<RawImage, Graphic> {
 public:
  RawImage() = default;
  RawImage(const RawImage&) = default;

  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  void set_texture(std::shared_ptr<Texture2D> t) { texture_ = std::move(t); }
  Rect uvRect() const { return uvRect_; }
  void set_uvRect(Rect r) { uvRect_ = r; }

  // Sizes the rectangle to the texture's pixel size times the uv rectangle.
  void SetNativeSize();

  void Populate(UiDrawList& list) override;
  std::shared_ptr<Texture2D> mainTexture() const override { return texture_; }

 private:
  std::shared_ptr<Texture2D> texture_;
  Rect uvRect_{0, 0, 1, 1};
};

}  // namespace engine
