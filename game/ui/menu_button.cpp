/*
 * Passes clicks to a stored action and tints the face from the pointer events.
 */
#include "game/ui/menu_button.h"

#include "engine/ui/graphic.h"

void MenuButton::OnPointerClick(engine::PointerEventData&) {
  if (onClick.value) onClick.value();
}

void MenuButton::OnPointerDown(engine::PointerEventData&) { Show(true); }
void MenuButton::OnPointerUp(engine::PointerEventData&) { Show(false); }
void MenuButton::OnPointerExit(engine::PointerEventData&) { Show(false); }
// A button hidden while pressed may get no release event, so the colour is restored here.
void MenuButton::OnDisable() { Show(false); }

void MenuButton::Show(bool pressed) {
  if (engine::Image* img = face.get())
    img->set_color(pressed ? engine::Color(colour.r * 0.75f, colour.g * 0.75f, colour.b * 0.75f, colour.a) : colour);
}
