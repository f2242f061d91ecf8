#pragma once
// Hit tests against the graphics of a canvas: put one beside a Canvas so that its elements take
// pointer events. Every graphic with `raycastTarget` under the pointer is a hit, at the canvas's
// sorting order, with the graphic's drawing order as depth (the last drawn is in front).
#include <functional>

#include "engine/ui/event_system.h"

namespace engine {

class Canvas;

class GraphicRaycaster final : public ComponentBase<GraphicRaycaster, BaseRaycaster> {
 public:
  GraphicRaycaster() = default;
  GraphicRaycaster(const GraphicRaycaster&) = default;

  void Raycast(const PointerEventData& pointer, std::vector<RaycastResult>& results) override;
};

// A raycaster that never reports a hit and only watches presses: it is told about every press of
// every pointer, whatever lies under it, before the press is sent. Override OnPress or set onPress.
class PressWatchRaycaster : public ComponentBase<PressWatchRaycaster, BaseRaycaster> {
 public:
  PressWatchRaycaster() = default;
  PressWatchRaycaster(const PressWatchRaycaster&) = default;

  std::function<void(const PointerEventData&)> onPress;

  void Raycast(const PointerEventData& pointer, std::vector<RaycastResult>& results) final;
  virtual void OnPress(const PointerEventData& pointer);
};

}  // namespace engine
