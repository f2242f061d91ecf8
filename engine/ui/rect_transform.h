#pragma once
// Rectangle layout of a screen element, beside the object's Transform.
//
// A RectTransform places its rectangle inside the parent's rectangle: the anchors (anchorMin,
// anchorMax, fractions of the parent's size) mark a box in the parent; the rectangle's size is that
// box's size plus sizeDelta; its pivot (a fraction of its own size) sits at the point of the anchor
// box given by the same pivot fractions, moved by anchoredPosition. All lengths are canvas units.
//
// The object's Transform carries the result: its local position is the pivot's place in the
// parent's rectangle space (origin at the parent's pivot), and its local scale scales the rectangle
// about the pivot. Under a screen-space canvas the world position of every element is therefore in
// screen pixels (origin bottom-left). Moving the Transform directly is allowed: the move is read
// back as a change of anchoredPosition. Rotation is carried by the Transform but the drawing keeps
// rectangles axis-aligned.
#include "engine/core/component.h"
#include "engine/math/vector3.h"
#include "engine/render/sprite.h"  // engine::Rect

namespace engine {

class RectTransform final : public ComponentBase<RectTransform> {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };

  Vector2 anchorMin() const { return anchorMin_; }
  void set_anchorMin(Vector2 v);
  Vector2 anchorMax() const { return anchorMax_; }
  void set_anchorMax(Vector2 v);
  Vector2 pivot() const { return pivot_; }
  void set_pivot(Vector2 v);
  Vector2 sizeDelta() const { return sizeDelta_; }
  void set_sizeDelta(Vector2 v);

  // The pivot's offset from its anchor reference point.
  Vector2 anchoredPosition() const;
  void set_anchoredPosition(Vector2 v);
  // anchoredPosition with the Transform's local z.
  Vector3 anchoredPosition3D() const;
  void set_anchoredPosition3D(Vector3 v);

  // Offsets of the rectangle's lower-left / upper-right corners from the anchor box's corners.
  Vector2 offsetMin() const;
  void set_offsetMin(Vector2 v);
  Vector2 offsetMax() const;
  void set_offsetMax(Vector2 v);

  // Sets the size along one axis, keeping anchors and pivot (changes sizeDelta).
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  // The rectangle in its own space (origin at the pivot), in canvas units.
  Rect rect() const;
  // The rectangle's four corners in world space (lower-left, upper-left, upper-right, lower-right).
  // Under a screen-space canvas these are screen pixels.
  void GetWorldCorners(Vector3 corners[4]) const;
  // Axis-aligned world rectangle from the lower-left and upper-right corners (screen pixels under
  // a screen-space canvas). Mirrored scales give a normalised rectangle.
  Rect worldRect() const;

  // Tell the canvases above that the tree they recorded changed.
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The RectTransform of the parent object, or nullptr at the top of a screen tree.
  RectTransform* parentRect() const;

  // Puts the Transform at the place the anchors and anchoredPosition ask for, given the parent's
  // current size. Setters call it themselves; the UI's layout pass calls it for the elements that
  // need it (see NeedsLayout).
  void ApplyLayout();

  // For the UI's layout pass, which walks a tree top-down and hands each element its parent's
  // rectangle (nullptr when the parent has no RectTransform).
  //
  // True when the placement may be out of date: a setter changed the anchors, pivot, size or
  // position, or the element has a new parent, or the parent's rectangle is not the one it was
  // last placed in, or it was never placed. Direct moves of the Transform need no new placement
  // (they are read back as anchoredPosition), nor do rotation and scale (drawing reads them from
  // the Transform).
  bool NeedsLayout(const Rect* parentRect) const;
  // ApplyLayout with the parent's rectangle given; notes what the placement was made in.
  void ApplyLayoutIn(const Rect* parentRect);
  // rect() with the parent's rectangle given.
  Rect RectIn(const Rect* parentRect) const;

 private:
  // The point of the parent's rectangle (parent's pivot space) where the pivot sits when
  // anchoredPosition is zero.
  Vector2 AnchorReference(const Rect& parentRect) const;
  // Reads back a direct move of the Transform as a change of anchoredPosition.
  void SyncFromTransform() const;
  // Puts the Transform where the anchors ask for in the given parent rectangle.
  void Place(const Rect* parentRect);
  void Changed() { placement_.dirty = true; }

  // What the last placement was made in. A copy starts unplaced.
  struct Placement {
    Placement() = default;
    Placement(const Placement&) {}
    Placement& operator=(const Placement&) = delete;
    bool placed = false;
    bool dirty = true;
    bool hadParentRect = false;
    const Transform* parent = nullptr;
    Rect parentRect{};
  };

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100, 100};
  mutable Vector2 anchoredPosition_{};
  mutable Vector3 lastLocal_{};  // the local position this component last wrote or read
  mutable bool placed_ = false;  // lastLocal_ is meaningful
  Placement placement_;
};

}  // namespace engine
