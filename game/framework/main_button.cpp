/*
 * Passes each pointer event to the manager's pointer overload, which hands it on to the current
 * level. The manager is looked up again for every event, so input is simply dropped while there is
 * none.
 */
#include "game/framework/main_button.h"

#include "game/framework/manager.h"

namespace Corvalen::Draftwell {

void MainButton::Setup(Manager* manager) { _manager = manager; }

void MainButton::OnPointerDown(engine::PointerEventData& e) {
  if (Manager* m = _manager.get()) m->OnMainButtonDown(&e);
}
void MainButton::OnPointerUp(engine::PointerEventData& e) {
  if (Manager* m = _manager.get()) m->OnMainButtonUp(&e);
}
void MainButton::OnBeginDrag(engine::PointerEventData& e) {
  if (Manager* m = _manager.get()) m->OnMainButtonBeginDrag(&e);
}
void MainButton::OnDrag(engine::PointerEventData& e) {
  if (Manager* m = _manager.get()) m->OnMainButtonDrag(&e);
}
void MainButton::OnEndDrag(engine::PointerEventData& e) {
  if (Manager* m = _manager.get()) m->OnMainButtonEndDrag(&e);
}

}  // namespace Corvalen::Draftwell
