/*
 * Computes rectangles from anchors and keeps them in step with the Transform in both directions.
 * Setters read back any direct move, change their field, mark the placement dirty and call
 * ApplyLayout. The layout pass can instead ask NeedsLayout and call ApplyLayoutIn, which also
 * records the placement. Both end in Place, and `lastLocal_` is what tells this component's own
 * writes from moves made by others.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {
Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

void RectTransform::OnEnable() { Canvas::ElementsChangedAt(*gameObject()); }
void RectTransform::OnDisable() { Canvas::ElementsChangedAt(*gameObject()); }
void RectTransform::OnDestroy() { Canvas::ElementsChangedAt(*gameObject()); }

RectTransform* RectTransform::parentRect() const {
  Transform* t = transform();
  if (!t || !t->parent()) return nullptr;
  return t->parent()->gameObject()->GetComponent<RectTransform>();
}

Rect RectTransform::RectIn(const Rect* parentRect) const {
  Vector2 parentSize{};
  if (parentRect) parentSize = {parentRect->width, parentRect->height};
  // With anchors 0 to 1 in a parent 800 wide and a sizeDelta of -20, the width is 780. With equal
  // anchors the parent's size drops out and sizeDelta is the size.
  Vector2 size = Mul(parentSize, anchorMax_ - anchorMin_) + sizeDelta_;
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Rect RectTransform::rect() const {
  if (RectTransform* p = parentRect()) {
    // Climbs to the topmost RectTransform on each call and caches nothing, so the cost grows with
    // depth. RectIn avoids the climb when the parent's rectangle is already known.
    const Rect pr = p->rect();
    return RectIn(&pr);
  }
  return RectIn(nullptr);
}

Vector2 RectTransform::AnchorReference(const Rect& pr) const {
  // In a parent spanning -400 to 400, anchors 0.25 to 0.75 with pivot 0 give the fraction 0.25,
  // hence x = -400 + 200 = -200.
  Vector2 anchorAtPivot = anchorMin_ + Mul(anchorMax_ - anchorMin_, pivot_);
  return Vector2{pr.x, pr.y} + Mul(Vector2{pr.width, pr.height}, anchorAtPivot);
}

void RectTransform::SyncFromTransform() const {
  Transform* t = transform();
  if (!t) return;
  Vector3 lp = t->localPosition();
  if (!placed_) {
    // A new element starts at its anchors; ApplyLayout puts the Transform there.
    placed_ = true;
    lastLocal_ = lp;
    return;
  }
  // If the last known x was 10 and the Transform now says 15, anchoredPosition.x grows by 5. A
  // change of z alone is only remembered.
  if (lp != lastLocal_) {
    anchoredPosition_ += Vector2{lp.x - lastLocal_.x, lp.y - lastLocal_.y};
    lastLocal_ = lp;
  }
}

// Does not record the placement or clear the dirty mark, so after a setter NeedsLayout still
// returns true until ApplyLayoutIn runs.
void RectTransform::ApplyLayout() {
  if (RectTransform* p = parentRect()) {
    const Rect pr = p->rect();
    Place(&pr);
  } else {
    Place(nullptr);
  }
}

void RectTransform::ApplyLayoutIn(const Rect* parentRect) {
  Place(parentRect);
  placement_.placed = true;
  placement_.dirty = false;
  placement_.parent = transform() ? transform()->parent() : nullptr;
  placement_.hadParentRect = parentRect != nullptr;
  placement_.parentRect = parentRect ? *parentRect : Rect{};
}

void RectTransform::Place(const Rect* parentRect) {
  SyncFromTransform();
  Transform* t = transform();
  if (!t || !parentRect) return;  // the top of a tree is placed by its Transform (or its canvas)
  Vector2 ref = AnchorReference(*parentRect);
  Vector3 lp = t->localPosition();
  Vector3 want{ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, lp.z};
  if (want != lp) t->set_localPosition(want);
  // Remembering the written position keeps the next SyncFromTransform from taking it for an
  // outside move.
  lastLocal_ = want;
}

bool RectTransform::NeedsLayout(const Rect* parentRect) const {
  const Placement& p = placement_;
  if (!p.placed || p.dirty) return true;
  const Transform* t = transform();
  if (!t || p.parent != t->parent() || p.hadParentRect != (parentRect != nullptr)) return true;
  return parentRect && !(p.parentRect == *parentRect);
}

void RectTransform::set_anchorMin(Vector2 v) {
  SyncFromTransform();
  anchorMin_ = v;
  Changed();
  ApplyLayout();
}

void RectTransform::set_anchorMax(Vector2 v) {
  SyncFromTransform();
  anchorMax_ = v;
  Changed();
  ApplyLayout();
}

void RectTransform::set_pivot(Vector2 v) {
  SyncFromTransform();
  pivot_ = v;
  Changed();
  ApplyLayout();
}

void RectTransform::set_sizeDelta(Vector2 v) {
  SyncFromTransform();
  sizeDelta_ = v;
  Changed();
  ApplyLayout();
}

Vector2 RectTransform::anchoredPosition() const {
  SyncFromTransform();
  return anchoredPosition_;
}

void RectTransform::set_anchoredPosition(Vector2 v) {
  // Must come before the assignment: a pending direct move read back later would be added on top
  // of the new value.
  SyncFromTransform();
  anchoredPosition_ = v;
  Changed();
  if (parentRect()) {
    ApplyLayout();
  } else if (Transform* t = transform()) {
    // Place leaves an element without a parent rectangle alone, so the position is written here,
    // directly as the local position.
    Vector3 lp = t->localPosition();
    Vector3 want{v.x, v.y, lp.z};
    t->set_localPosition(want);
    lastLocal_ = want;
  }
}

Vector3 RectTransform::anchoredPosition3D() const {
  Vector2 a = anchoredPosition();
  return {a.x, a.y, transform() ? transform()->localPosition().z : 0.0f};
}

void RectTransform::set_anchoredPosition3D(Vector3 v) {
  if (Transform* t = transform()) {
    SyncFromTransform();
    Vector3 lp = t->localPosition();
    if (lp.z != v.z) {
      lp.z = v.z;
      t->set_localPosition(lp);
      // Storing the new z here leaves no difference for the sync inside set_anchoredPosition to
      // find.
      lastLocal_ = lp;
    }
  }
  set_anchoredPosition({v.x, v.y});
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Mul(sizeDelta_, pivot_); }

Vector2 RectTransform::offsetMax() const {
  return anchoredPosition() + Mul(sizeDelta_, Vector2{1, 1} - pivot_);
}

void RectTransform::set_offsetMin(Vector2 v) {
  SyncFromTransform();
  // Moves the lower-left corner and keeps the upper-right one. With size 100, pivot 0.5 and
  // position 0, raising the offset from -50 to -40 gives size 90 and position 5, and the upper
  // offset is still 5 + 45 = 50.
  Vector2 offset = v - offsetMin();
  sizeDelta_ -= offset;
  anchoredPosition_ += Mul(offset, Vector2{1, 1} - pivot_);
  Changed();
  ApplyLayout();
}

void RectTransform::set_offsetMax(Vector2 v) {
  SyncFromTransform();
  Vector2 offset = v - offsetMax();
  sizeDelta_ += offset;
  // The pivot's share of the growth goes into the position, which keeps the lower-left corner
  // where it was.
  anchoredPosition_ += Mul(offset, pivot_);
  Changed();
  ApplyLayout();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  Vector2 parentSize{};
  if (RectTransform* p = parentRect()) { Rect pr = p->rect(); parentSize = {pr.width, pr.height}; }
  // Solves the size formula for sizeDelta: a width of 300 with anchors 0 to 1 in a parent 800 wide
  // needs 300 - 800 = -500.
  Vector2 sd = sizeDelta_;
  if (axis == Axis::Horizontal)
    sd.x = size - parentSize.x * (anchorMax_.x - anchorMin_.x);
  else
    sd.y = size - parentSize.y * (anchorMax_.y - anchorMin_.y);
  set_sizeDelta(sd);
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  Rect r = rect();
  const Matrix4x4& m = transform()->localToWorldMatrix();
  // Each corner is mapped separately, so rotation shows here, unlike in worldRect, which uses two
  // corners.
  corners[0] = m.MultiplyPoint({r.x, r.y, 0});
  corners[1] = m.MultiplyPoint({r.x, r.yMax(), 0});
  corners[2] = m.MultiplyPoint({r.xMax(), r.yMax(), 0});
  corners[3] = m.MultiplyPoint({r.xMax(), r.y, 0});
}

Rect RectTransform::worldRect() const {
  Rect r = rect();
  const Matrix4x4& m = transform()->localToWorldMatrix();
  Vector3 a = m.MultiplyPoint({r.x, r.y, 0});
  Vector3 b = m.MultiplyPoint({r.xMax(), r.yMax(), 0});
  float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
  float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine
