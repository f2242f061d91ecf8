#pragma once
// Canvases: the roots of screen element trees.
//
// A Canvas on an object makes that object's subtree one screen-space overlay: every frame it is
// sized to the screen (divided by its scale factor) and placed so that the world positions of its
// elements are screen pixels, origin bottom-left. Canvases are drawn in ascending sortingOrder
// (equal orders in the order they were enabled), each after the 3-D cameras; within a canvas,
// elements are drawn in hierarchy order (a parent before its children, earlier siblings first), so
// later elements are in front. A canvas below another canvas is laid out and drawn as part of the
// outer one.
//
// A CanvasScaler beside the Canvas sets its scale factor from the screen size; without one the
// scale factor is the canvas's own `scaleFactor` (1 = one canvas unit per pixel).
#include <vector>

#include "engine/core/component.h"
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

  // Sizes and places the canvas for a screen, then lays out every element below it and collects its
  // visible graphics in drawing order. Called by the UI each frame before hit tests and drawing.
  void Layout(int screenWidth, int screenHeight);
  // The visible graphics of the last layout, back to front.
  const std::vector<Graphic*>& graphics() const { return graphics_; }
  // Order of enabling, for stable sorting among equal sorting orders.
  long enableSerial() const { return enableSerial_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Collect(GameObject& object, bool isRoot);

  CanvasRenderMode renderMode_ = CanvasRenderMode::ScreenSpaceOverlay;
  int sortingOrder_ = 0;
  float scaleFactor_ = 1;
  std::vector<Graphic*> graphics_;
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
