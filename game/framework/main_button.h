#pragma once
// The full-screen control of a prototype scene: presses, drags and releases go to its manager. A
// click is not forwarded (the component takes no click events).
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/event_system.h"

namespace Corvalen::Draftwell {

class Manager;

class MainButton final : public engine::ComponentBase<MainButton>,
                         public engine::IPointerDownHandler,
                         public engine::IPointerUpHandler,
                         public engine::IBeginDragHandler,
                         public engine::IDragHandler,
                         public engine::IEndDragHandler {
 private:
  engine::Ref<Manager> _manager;

 public:
  // The manager the presses and drags go to.
  void Setup(Manager* manager);
  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnBeginDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override;
};

}  // namespace Corvalen::Draftwell
