/*
 * Fits a root canvas to the screen, places the elements below it and lists their graphics in
 * drawing order. Layout drives the pass: it sizes the root, tests the recorded tree with Matches,
 * rebuilds it with Record on a mismatch, then runs PlaceElements and, after a rebuild,
 * GatherGraphics. Those last two trust nodes_ without checking it against the scene, so the order
 * matters. Forget and ElementsChangedAt set stale_ to force a rebuild, and GatherGraphics clears
 * it.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

RectTransform* Canvas::rectTransform() const { return GetComponent<RectTransform>(); }

// Disabled ancestors do not count, so disabling an outer canvas can turn an inner one into a root.
bool Canvas::isRootCanvas() const {
  for (Transform* p = transform()->parent(); p; p = p->parent())
    if (Canvas* c = p->gameObject()->GetComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

void Canvas::Awake() {
  if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
  UiSystem& ui = UiSystem::Of(engine());
  enableSerial_ = ui.NextSerial();
  ui.Register(this);
}

void Canvas::OnDisable() {
  Forget();
  if (UiSystem* ui = engine().Get<UiSystem>()) ui->Unregister(this);
}

void Canvas::Forget() {
  graphics_.clear();
  nodes_.clear();
  stale_ = true;
}

void Canvas::ElementsChangedAt(GameObject& object) {
  // Marks disabled and nested canvases too, since any of them may be the root by the next layout.
  for (Transform* t = object.transform(); t; t = t->parent())
    for (const auto& c : t->gameObject()->components())
      if (auto* canvas = ComponentCast<Canvas>(c.get())) canvas->stale_ = true;
}

std::size_t Canvas::Layout(int screenWidth, int screenHeight) {
  if (!isRootCanvas() || !gameObject()->activeInHierarchy()) {
    // The record is dropped here, so a canvas that becomes a root again starts with a fresh one.
    Forget();
    return 0;
  }
  if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled())
    scaleFactor_ = scaler->ComputeScaleFactor(screenWidth, screenHeight);
  RectTransform* rt = rectTransform();
  if (!rt) rt = gameObject()->AddComponent<RectTransform>();
  const float s = scaleFactor_;
  const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);

  if (rt->pivot() != Vector2{0.5f, 0.5f}) rt->set_pivot({0.5f, 0.5f});
  // With a 1080x1920 screen and s = 2 the canvas is 540x960 units, and the local scale of 2 brings
  // it back to pixels. The setters here run only when a value differs.
  Vector2 size{w / s, h / s};
  if (rt->sizeDelta() != size) rt->set_sizeDelta(size);
  Transform* t = transform();
  Vector3 scale{s, s, s};
  if (t->localScale() != scale) t->set_localScale(scale);
  if (t->localRotation() != Quaternion::identity()) t->set_localRotation(Quaternion::identity());
  Vector3 centre{w * 0.5f, h * 0.5f, 0};
  // Squared distance: offsets up to 0.0001 pixel are left alone.
  if ((t->position() - centre).sqrMagnitude() > 1e-8f) t->set_position(centre);
  rt->ApplyLayout();

  std::size_t cursor = 0;
  // The cursor must end at the last node, so that the whole record is accounted for.
  const bool recordHolds = !stale_ && !nodes_.empty() && Matches(*gameObject(), cursor) && cursor == nodes_.size();
  if (!recordHolds) {
    nodes_.clear();
    Record(*gameObject(), 0);
  }
  const std::size_t placed = PlaceElements();
  if (!recordHolds) GatherGraphics();
  return placed;
}

bool Canvas::Matches(const GameObject& object, std::size_t& cursor) const {
  if (cursor >= nodes_.size()) return false;
  const Node& n = nodes_[cursor++];
  // The recorded pointer is only compared, not followed, so it may belong to an object that is
  // gone. The life token tells apart a new object at the same address. Toggling a component leaves
  // these fields equal and is reported through ElementsChangedAt instead.
  if (n.object != &object || n.life != object.life() || n.active != object.activeSelf() ||
      n.destroying != object.destroying() || n.componentCount != object.components().size())
    return false;
  // An inactive object has a single node, so changes below it go unnoticed until it is activated.
  if (!n.active) return true;
  const auto& children = object.transform()->children();
  if (children.size() != n.childCount) return false;
  for (const Transform* child : children)
    if (!Matches(*child->gameObject(), cursor)) return false;
  return true;
}

// Appends before recursing, so a parent's index is lower than its children's. A root with children
// A and B, where A has a child C, gives root, A, C, B with parents 0, 0, 1, 0.
void Canvas::Record(GameObject& object, std::size_t parent) {
  const std::size_t index = nodes_.size();
  const auto& children = object.transform()->children();
  nodes_.push_back(Node{&object, object.life(), object.GetComponent<RectTransform>(), parent, children.size(),
                        object.components().size(), object.activeSelf(), object.destroying()});
  if (!object.activeSelf()) return;
  for (Transform* child : children) Record(*child->gameObject(), index);
}

std::size_t Canvas::PlaceElements() {
  rects_.resize(nodes_.size());
  std::size_t placed = 0;
  if (nodes_.empty()) return placed;
  if (nodes_[0].rect) rects_[0] = nodes_[0].rect->rect();
  for (std::size_t i = 1; i < nodes_.size(); ++i) {
    const Node& n = nodes_[i];
    if (!n.active || !n.rect) continue;
    // The parent's rectangle is already current because its node came earlier. A parent without a
    // RectTransform passes nullptr, and its rects_ entry is not read.
    const Rect* parentRect = nodes_[n.parent].rect ? &rects_[n.parent] : nullptr;
    if (n.rect->NeedsLayout(parentRect)) {
      n.rect->ApplyLayoutIn(parentRect);
      ++placed;
    }
    rects_[i] = n.rect->RectIn(parentRect);
  }
  return placed;
}

void Canvas::GatherGraphics() {
  graphics_.clear();
  for (const Node& n : nodes_) {
    if (!n.active) continue;
    for (const auto& c : n.object->components())
      if (auto* g = ComponentCast<Graphic>(c.get()); g && g->enabled() && !n.object->destroying())
        graphics_.push_back(g);
  }
  stale_ = false;
  ++gatherings_;
}

float CanvasScaler::ComputeScaleFactor(int screenWidth, int screenHeight) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenWidth <= 0 || screenHeight <= 0)
    return 1.0f;
  const float rw = static_cast<float>(screenWidth) / referenceResolution.x;
  const float rh = static_cast<float>(screenHeight) / referenceResolution.y;
  if (screenMatchMode == ScreenMatchMode::Expand) return std::min(rw, rh);
  if (screenMatchMode == ScreenMatchMode::Shrink) return std::max(rw, rh);
  // Blending logarithms makes doubling and halving cancel out. Ratios of 2 and 0.5 give logs 1 and
  // -1; with m = 0.5 the result is exp2(0) = 1, where a linear blend would give 1.25. The size
  // checks above keep both logs defined.
  float lw = std::log2(rw);
  float lh = std::log2(rh);
  float m = matchWidthOrHeight < 0 ? 0 : (matchWidthOrHeight > 1 ? 1 : matchWidthOrHeight);
  return std::exp2(lw + (lh - lw) * m);
}

}  // namespace engine
