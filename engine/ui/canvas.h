#pragma once
// Canvases: the roots of screen element trees.
//
// A Canvas on an object makes that object's subtree one screen-space overlay: every frame it is
// sized to the screen (divided by its scale factor) and placed so that the world positions of its
// elements are screen pixels, origin bottom-left. The canvas keeps what it found below it (the
// objects, their rectangles and the visible graphics) and walks that record each frame only to see
// that it still holds; it gathers anew only when the tree, an activation or a graphic changed. Canvases are drawn in ascending sortingOrder
// (equal orders in the order they were enabled), each after the 3-D cameras; within a canvas,
// elements are drawn in hierarchy order (a parent before its children, earlier siblings first), so
// later elements are in front. A canvas below another canvas is laid out and drawn as part of the
// outer one.
//
// A CanvasScaler beside the Canvas sets its scale factor from the screen size; without one the
// scale factor is the canvas's own `scaleFactor` (1 = one canvas unit per pixel).
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"  // engine::Rect
#include "engine/math/vector3.h"

namespace engine {

class Graphic;
class RectTransform;

enum class CanvasRenderMode { ScreenSpaceOverlay };

class Canvas final : public ComponentBase<Canvas> {
 public:
  Canvas() = default;
  Canvas(const Canvas& o)
      : ComponentBase(o), renderMode_(o.renderMode_), sortingOrder_(o.sortingOrder_), scaleFactor_(o.scaleFactor_) {}

  CanvasRenderMode renderMode() const { return renderMode_; }
  void set_renderMode(CanvasRenderMode m) { renderMode_ = m; }
  int sortingOrder() const { return sortingOrder_; }
  void set_sortingOrder(int order) { sortingOrder_ = order; }
  // Canvas units to screen pixels. Set by a CanvasScaler when there is one.
  float scaleFactor() const { return scaleFactor_; }
  void set_scaleFactor(float s) { scaleFactor_ = s > 0 ? s : scaleFactor_; }

  // True for a canvas with no canvas above it (only those are drawn as their own layer).
  bool isRootCanvas() const;
  RectTransform* rectTransform() const;

  // Sizes and places the canvas for a screen, then places the elements below it that need it (see
  // RectTransform::NeedsLayout) and brings its list of visible graphics up to date. Called by the UI
  // before hit tests and drawing. Returns the number of elements placed.
  std::size_t Layout(int screenWidth, int screenHeight);
  // The visible graphics of the last layout, back to front.
  const std::vector<Graphic*>& graphics() const { return graphics_; }
  // How many times the tree below has been recorded and its graphics gathered anew (they are kept
  // while nothing that decides them changes).
  std::size_t graphicsGatherings() const { return gatherings_; }
  // Order of enabling, for stable sorting among equal sorting orders.
  long enableSerial() const { return enableSerial_; }

  // Tells every canvas on `object` or above it that a graphic or a rectangle there was enabled,
  // disabled or destroyed, so that the next layout records the tree anew.
  static void ElementsChangedAt(GameObject& object);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  // One object of the tree below the canvas as it was last walked, in depth-first order (a parent
  // before its children). An inactive object is kept without its subtree.
  struct Node {
    GameObject* object;
    std::shared_ptr<LifeToken> life;  // held, so that no later object can show the same token
    RectTransform* rect;              // nullptr when the object has none
    std::size_t parent;               // index of the parent's node (0 for the root)
    std::size_t childCount;
    std::size_t componentCount;
    bool active;
    bool destroying;
  };

  // True when the tree below `object` is still the one recorded from nodes_[cursor] on.
  bool Matches(const GameObject& object, std::size_t& cursor) const;
  void Record(GameObject& object, std::size_t parent);
  std::size_t PlaceElements();
  void GatherGraphics();
  void Forget();

  CanvasRenderMode renderMode_ = CanvasRenderMode::ScreenSpaceOverlay;
  int sortingOrder_ = 0;
  float scaleFactor_ = 1;
  std::vector<Graphic*> graphics_;
  std::vector<Node> nodes_;
  std::vector<Rect> rects_;  // each node's rectangle during a layout, by node index
  bool stale_ = true;
  std::size_t gatherings_ = 0;
  long enableSerial_ = 0;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// How ScaleWithScreenSize fits the reference resolution to a screen of another shape.
enum class ScreenMatchMode {
  MatchWidthOrHeight,  // a blend of the width and height ratios (matchWidthOrHeight)
  Expand,              // the canvas is at least the reference size both ways: a layout made for
                       // the reference fits any screen without overlapping, with room to spare
                       // along the longer side
  Shrink,              // the canvas is at most the reference size both ways
};

class CanvasScaler final : public ComponentBase<CanvasScaler> {
 public:
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  // The screen size the layout is authored for (portrait phone).
  Vector2 referenceResolution{1080, 1920};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  // With MatchWidthOrHeight: 0 = scale by width, 1 = by height; in between a logarithmic blend.
  float matchWidthOrHeight = 0.5f;
  // Used with ConstantPixelSize.
  float scaleFactor = 1;

  // The canvas scale factor for a screen of this size.
  float ComputeScaleFactor(int screenWidth, int screenHeight) const;
};

}  // namespace engine
