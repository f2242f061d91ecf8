#pragma once
// A polyline drawn as a camera-facing ribbon, with its width and colour blended from start to end.
#include <vector>

#include "engine/math/vector3.h"
#include "engine/render/color.h"
#include "engine/render/renderer.h"

namespace engine {

class LineRenderer final : public ComponentBase<LineRenderer, Renderer> {
 public:
  RendererKind kind() const override { return RendererKind::Line; }

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // New vertices are placed at the origin.
  void set_positionCount(int n) { positions_.resize(static_cast<size_t>(n < 0 ? 0 : n)); }
  void SetPosition(int index, Vector3 p) {
    if (index >= 0 && index < positionCount()) positions_[static_cast<size_t>(index)] = p;
  }
  Vector3 GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions_[static_cast<size_t>(index)] : Vector3::zero();
  }
  void SetPositions(const std::vector<Vector3>& ps) { positions_ = ps; }
  const std::vector<Vector3>& positions() const { return positions_; }

  float startWidth() const { return startWidth_; }
  void set_startWidth(float w) { startWidth_ = w; }
  float endWidth() const { return endWidth_; }
  void set_endWidth(float w) { endWidth_ = w; }
  void set_widthMultiplier(float w) { startWidth_ = endWidth_ = w; }
  Color startColor() const { return startColor_; }
  void set_startColor(Color c) { startColor_ = c; }
  Color endColor() const { return endColor_; }
  void set_endColor(Color c) { endColor_ = c; }
  // True: positions are world points; false: points in the object's local space.
  bool useWorldSpace() const { return useWorldSpace_; }
  void set_useWorldSpace(bool on) { useWorldSpace_ = on; }
  // Joins the last point back to the first.
  bool loop() const { return loop_; }
  void set_loop(bool on) { loop_ = on; }

 private:
  std::vector<Vector3> positions_;
  float startWidth_ = 0.1f;
  float endWidth_ = 0.1f;
  Color startColor_ = Color::white();
  Color endColor_ = Color::white();
  bool useWorldSpace_ = true;
  bool loop_ = false;
};

}  // namespace engine
