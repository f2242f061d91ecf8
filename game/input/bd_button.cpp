/*
 * Turns pointer events into flags that last until the late update, plus a held flag that lasts
 * from press to release, and clears them whenever the component is enabled or disabled.
 */
#include "game/input/bd_button.h"

void BdButton::ClearAll() { _justClicked = _justPointerDown = _justPointerUp = _pointerDown = false; }

void BdButton::SetActive(bool active) {
  set_enabled(active);
  if (!active) ClearAll();
}

// _pointerDown is kept, since a press can be held over many frames.
void BdButton::ManualLateUpdate() { _justClicked = _justPointerDown = _justPointerUp = false; }

void BdButton::OnEnable() { ClearAll(); }
void BdButton::OnDisable() { ClearAll(); }
void BdButton::LateUpdate() { ManualLateUpdate(); }

void BdButton::OnPointerClick(engine::PointerEventData&) { _justClicked = true; }

void BdButton::OnPointerDown(engine::PointerEventData&) {
  _justPointerDown = true;
  _pointerDown = true;
}

void BdButton::OnPointerUp(engine::PointerEventData&) {
  _justPointerUp = true;
  _pointerDown = false;
}
