#pragma once
// A button of the pause menu: runs its action on a click and darkens its face while pressed.
// Pointer events reach it in every frame, paused or not, so it works while the game stands still.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/fresh_on_copy.h"
#include "engine/core/object.h"
#include "engine/render/color.h"
#include "engine/ui/event_system.h"

namespace engine {
class Image;
}

class MenuButton final : public engine::ComponentBase<MenuButton>,
                         public engine::IPointerClickHandler,
                         public engine::IPointerDownHandler,
                         public engine::IPointerUpHandler,
                         public engine::IPointerExitHandler {
 public:
  engine::Ref<engine::Image> face;       // tinted darker while pressed
  engine::Color colour = engine::Color::white();
  engine::FreshOnCopy<std::function<void()>> onClick;

  void OnPointerClick(engine::PointerEventData& e) override;
  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnPointerExit(engine::PointerEventData& e) override;
  void OnDisable() override;

 private:
  void Show(bool pressed);
};
