#pragma once
// The base of a prototype level: a template the manager copies under its level root. The manager
// forwards the main button's presses and drags here while the level is played; a level reports its
// result with the manager's GameOver (won) or Failed (lost). Every handler does nothing in the base.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/event_system.h"

namespace Corvalen::Draftwell {

class Manager;

class Level : public engine::ComponentBase<Level> {
 public:

  virtual void OnMainButtonDown(engine::PointerEventData&) {}
  virtual void OnMainButtonBeginDrag(engine::PointerEventData&) {}
  virtual void OnMainButtonDrag(engine::PointerEventData&) {}
  virtual void OnMainButtonEndDrag(engine::PointerEventData&) {}
  virtual void OnMainButtonUp(engine::PointerEventData&) {}
  virtual void OnMainButtonClick(engine::PointerEventData&) {}

  // The manager playing this level (set when it copies the level; otherwise the manager above it),
  // or nullptr.
  Manager* manager() const;

 private:
  friend class Manager;
  engine::Ref<Manager> manager_;
};

}  // namespace Corvalen::Draftwell
