#pragma once
// Small building blocks of the dialogs' screens.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/vector3.h"
#include "engine/render/color.h"
#include "engine/ui/event_system.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

// A tappable control: runs its action when clicked (through the screen UI, or Click()).
class DialogButton final : public engine::ComponentBase<DialogButton>, public engine::IPointerClickHandler {
 public:
  std::string label;
  std::function<void()> onClick;
  // Only while the control is active and enabled.
  void Click() {
    if (isActiveAndEnabled() && onClick) onClick();
  }
  void OnPointerClick(engine::PointerEventData&) override { Click(); }
};

namespace dialog_ui {

// A screen element under `parent` (which must be given) stretched over the anchor box (fractions
// of the parent's rectangle), with no offsets.
engine::GameObject* Element(const char* name, engine::GameObject* parent, engine::Vector2 anchorMin,
                            engine::Vector2 anchorMax);
engine::Image* Panel(const char* name, engine::GameObject* parent, engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                     engine::Color color);
engine::Text* Label(const char* name, engine::GameObject* parent, engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                    const std::string& text, int fontSize, engine::Color color, bool centred);
// A coloured button with a centred label.
DialogButton* Button(const char* name, engine::GameObject* parent, engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                     const std::string& label, engine::Color color);
// A screen canvas root in `scene`, under `parent` when given (sorting order, scaled for a
// 1080 × 1920 reference screen, taking taps).
engine::GameObject* CanvasRoot(engine::Scene& scene, const char* name, engine::GameObject* parent, int sortingOrder);

}  // namespace dialog_ui
