#pragma once
// A screen button that calls a listener when clicked (the listener is replaced, not added to).
#include <functional>

#include "engine/core/component.h"
#include "engine/ui/event_system.h"

class ClickButton : public engine::ComponentBase<ClickButton>, public engine::IPointerClickHandler {
 public:
  ClickButton() = default;
  ClickButton(const ClickButton& o) : ComponentBase(o) {}
  void SetListener(std::function<void()> listener) { onClick = std::move(listener); }
  void OnPointerClick(engine::PointerEventData&) override {
    if (onClick) onClick();
  }

 private:
  std::function<void()> onClick;
};
