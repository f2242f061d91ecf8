#pragma once
// A screen button that calls a listener when clicked (the listener is replaced, not added to).
#include <functional>

#include "engine/core/component.h"
#include "engine/core/fresh_on_copy.h"
#include "engine/ui/event_system.h"

class ClickButton : public engine::ComponentBase<ClickButton>, public engine::IPointerClickHandler {
 public:
  ClickButton() = default;
  ClickButton(const ClickButton&) = default;
  void SetListener(std::function<void()> listener) { onClick.value = std::move(listener); }
  void OnPointerClick(engine::PointerEventData&) override {
    if (onClick.value) onClick.value();
  }

 private:
  engine::FreshOnCopy<std::function<void()>> onClick;
};
