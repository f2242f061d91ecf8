/*
 * Turns screen elements into quads and tests points against them. The Populate methods choose a
 * rectangle in the element's own space and matching texture coordinates, then AddQuad maps both
 * through the Transform into the draw list. Enabling or disabling an element only notifies the
 * canvas code; nothing is drawn at that point.
 */
#include "engine/ui/graphic.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// Adds a textured rectangle given in the element's own space, mapping it through the transform.
// Mirrored scales swap the texture coordinates so the picture mirrors too.
void AddQuad(UiDrawList& list, const Transform& t, Rect local, float u0, float v0, float u1, float v1, Color c,
             const Texture2D* tex) {
  const Matrix4x4& m = t.localToWorldMatrix();
  // Two opposite corners are enough because the quad stays axis-aligned whatever the rotation.
  Vector3 a = m.MultiplyPoint({local.x, local.y, 0});
  Vector3 b = m.MultiplyPoint({local.xMax(), local.yMax(), 0});
  // A negative x scale may give a.x = 30 and b.x = 10; the quad then spans 10 to 30 with u0 and u1
  // exchanged.
  if (a.x > b.x) {
    std::swap(a.x, b.x);
    std::swap(u0, u1);
  }
  if (a.y > b.y) {
    std::swap(a.y, b.y);
    std::swap(v0, v1);
  }
  if (b.x - a.x <= 0 || b.y - a.y <= 0) return;
  list.Add({a.x, a.y, b.x, b.y, u0, v0, u1, v1, c.r, c.g, c.b, c.a, tex});
}

}  // namespace

void Graphic::Awake() {
  if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Graphic::OnEnable() { Canvas::ElementsChangedAt(*gameObject()); }

void Graphic::OnDisable() { Canvas::ElementsChangedAt(*gameObject()); }

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(); }

bool Graphic::HitTest(Vector2 p) const {
  RectTransform* rt = rectTransform();
  if (!rt) return false;
  Rect r = rt->worldRect();
  // All four edges count as inside, so a point on a border shared by two elements hits both.
  // Colour plays no part: a fully transparent element can still be hit.
  return p.x >= r.x && p.x <= r.xMax() && p.y >= r.y && p.y <= r.yMax();
}

void Image::Populate(UiDrawList& list) {
  RectTransform* rt = rectTransform();
  const Color c = color();
  if (!rt || c.a <= 0) return;
  Rect r = rt->rect();
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  const Texture2D* tex = nullptr;
  if (sprite_) {
    sprite_->uv(u0, v0, u1, v1);
    tex = sprite_->texture().get();
    if (preserveAspect) {
      Rect sr = sprite_->rect();
      if (sr.width > 0 && sr.height > 0 && r.width > 0 && r.height > 0) {
        const float aspect = sr.width / sr.height;
        // The longer side is cut down and centred. A 200x100 sprite in a 300x100 rectangle has
        // aspect 2 against 3, so the width becomes 200 and x moves by 50.
        if (r.width / r.height > aspect) {
          const float w = r.height * aspect;
          r.x += (r.width - w) * 0.5f;
          r.width = w;
        } else {
          const float h = r.width / aspect;
          r.y += (r.height - h) * 0.5f;
          r.height = h;
        }
      }
    }
  }
  AddQuad(list, *transform(), r, u0, v0, u1, v1, c, tex);
}

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !sprite_) return;
  Rect sr = sprite_->rect();
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, sr.width);
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, sr.height);
}

void RawImage::Populate(UiDrawList& list) {
  RectTransform* rt = rectTransform();
  const Color c = color();
  if (!rt || c.a <= 0) return;
  AddQuad(list, *transform(), rt->rect(), uvRect_.x, uvRect_.y, uvRect_.xMax(), uvRect_.yMax(), c, texture_.get());
}

void RawImage::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !texture_) return;
  // Half the uv width of a 256-pixel texture gives a width of 128.
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, static_cast<float>(texture_->width()) * uvRect_.width);
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, static_cast<float>(texture_->height()) * uvRect_.height);
}

}  // namespace engine
