/*
 * Builds the screen nodes of a dialog in code, with the helpers stacked on one another. Element
 * creates a node with a rectangle, Panel puts an image on such a node and Label puts text on one.
 * Button combines a Panel and a Label and adds the click handler. CanvasRoot makes the top node
 * from which a dialog's elements hang.
 */
#include "game/dialogs/dialog_button.h"

#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace dialog_ui {

engine::GameObject* Element(const char* name, engine::GameObject* parent, engine::Vector2 anchorMin,
                            engine::Vector2 anchorMax) {
  engine::GameObject* go = parent->scene()->CreateGameObject(name, parent->transform());
  auto* rect = go->AddComponent<engine::RectTransform>();
  rect->set_anchorMin(anchorMin);
  rect->set_anchorMax(anchorMax);
  // With a zero size delta the node is exactly as large as its anchor box: anchors 0.25 to 0.75 in
  // a parent 400 wide give a width of 200.
  rect->set_sizeDelta({0, 0});
  rect->set_anchoredPosition({0, 0});
  return go;
}

engine::Image* Panel(const char* name, engine::GameObject* parent, engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                     engine::Color color) {
  auto* img = Element(name, parent, anchorMin, anchorMax)->AddComponent<engine::Image>();
  img->set_color(color);
  return img;
}

engine::Text* Label(const char* name, engine::GameObject* parent, engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                    const std::string& text, int fontSize, engine::Color color, bool centred) {
  auto* t = Element(name, parent, anchorMin, anchorMax)->AddComponent<engine::Text>();
  t->set_text(text);
  t->set_fontSize(fontSize);
  t->set_color(color);
  // Text does not take taps, so in Button a tap on the label reaches the face behind it.
  t->set_raycastTarget(false);
  t->set_alignment(centred ? engine::TextAnchor::MiddleCenter : engine::TextAnchor::UpperLeft);
  return t;
}

DialogButton* Button(const char* name, engine::GameObject* parent, engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                     const std::string& label, engine::Color color) {
  engine::Image* face = Panel(name, parent, anchorMin, anchorMax, color);
  Label("Label", face->gameObject(), {0, 0}, {1, 1}, label, 44, engine::Color::white(), true);
  // The handler sits on the object that carries the face image, which is what the tap hits.
  auto* button = face->gameObject()->AddComponent<DialogButton>();
  button->label = label;
  return button;
}

engine::GameObject* CanvasRoot(engine::Scene& scene, const char* name, engine::GameObject* parent, int sortingOrder) {
  // Without a parent the canvas becomes a top-level object of the scene.
  engine::GameObject* go = scene.CreateGameObject(name, parent ? parent->transform() : nullptr);
  go->AddComponent<engine::RectTransform>();
  auto* canvas = go->AddComponent<engine::Canvas>();
  canvas->set_sortingOrder(sortingOrder);
  go->AddComponent<engine::CanvasScaler>();
  go->AddComponent<engine::GraphicRaycaster>();
  return go;
}

}  // namespace dialog_ui
