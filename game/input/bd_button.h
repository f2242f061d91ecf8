#pragma once
// A screen button whose press, release and click are read by polling: the one-frame flags are set
// by pointer events and cleared at the end of the frame (the late per-frame callback, or
// ManualLateUpdate when the owner clears them itself).
#include "engine/core/component.h"
#include "engine/ui/event_system.h"

class BdButton : public engine::ComponentBase<BdButton>,
                 public engine::IPointerClickHandler,
                 public engine::IPointerDownHandler,
                 public engine::IPointerUpHandler {
 public:
  BdButton() = default;
  BdButton(const BdButton& o) : ComponentBase(o) {}

  bool justClicked() const { return _justClicked; }
  bool justPointerDown() const { return _justPointerDown; }
  bool justPointerUp() const { return _justPointerUp; }
  bool pointerDown() const { return _pointerDown; }

  // Enables or disables the component (not its object); a disabled button takes no events.
  void SetActive(bool active);
  void ManualLateUpdate();

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnPointerClick(engine::PointerEventData& e) override;
  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;

 private:
  void ClearAll();

  bool _justClicked = false;
  bool _justPointerDown = false;
  bool _justPointerUp = false;
  bool _pointerDown = false;
};
