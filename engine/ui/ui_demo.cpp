/*
 * Assembles a small screen from game objects: a header strip with two labels and a button that
 * answers the pointer. BuildUiDemo installs the UI services first, then creates each object under
 * the canvas, with Place setting its rectangle and AddLabel its text. The header and the labels
 * turn raycasting off, so pointer hits are left to the button's image. DemoButton derives both its
 * colour and its label from counters that each click raises.
 */
#include "engine/ui/ui_demo.h"

#include <array>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

constexpr std::array<Color, 4> kButtonColors{{
    {0.13f, 0.59f, 0.95f, 1},
    {0.96f, 0.45f, 0.20f, 1},
    {0.30f, 0.69f, 0.31f, 1},
    {0.61f, 0.32f, 0.80f, 1},
}};

// The demo button: darker while held, the next colour after each click, a click count in its label.
class DemoButton final : public ComponentBase<DemoButton>,
                         public IPointerDownHandler,
                         public IPointerUpHandler,
                         public IPointerClickHandler {
 public:
  // Both references are checked for null on each use, so the button still counts clicks without
  // its image or label.
  Ref<Image> image;
  Ref<Text> label;
  std::function<void()> onClick;
  int colorIndex = 0;
  int clicks = 0;

  void OnPointerDown(PointerEventData&) override {
    // Multiplying by 0.7 darkens the three colour channels and by 1 keeps the opacity: the first
    // colour's blue goes from 0.95 to 0.665.
    if (auto* i = image.get()) i->set_color(kButtonColors[Index()] * Color(0.7f, 0.7f, 0.7f, 1));
  }
  void OnPointerUp(PointerEventData&) override {
    if (auto* i = image.get()) i->set_color(kButtonColors[Index()]);
  }
  void OnPointerClick(PointerEventData&) override {
    // Raised before Index() is read, so the image gets the next colour; the callback runs last and
    // finds image and label already updated.
    ++colorIndex;
    ++clicks;
    if (auto* i = image.get()) i->set_color(kButtonColors[Index()]);
    if (auto* l = label.get()) l->set_text("Tap me! (" + std::to_string(clicks) + ")");
    if (onClick) onClick();
  }

 private:
  // Wraps round the palette: colorIndex 5 with four colours gives 1, the second colour.
  size_t Index() const { return static_cast<size_t>(colorIndex) % kButtonColors.size(); }
};

RectTransform* Place(GameObject* go, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size) {
  auto* rt = go->GetComponent<RectTransform>();
  if (!rt) rt = go->AddComponent<RectTransform>();
  rt->set_anchorMin(anchorMin);
  rt->set_anchorMax(anchorMax);
  // The size delta is added to the span between the anchors: equal anchors make it the full size,
  // while anchors 0 to 1 with delta 0 fill the parent.
  rt->set_sizeDelta(size);
  rt->set_anchoredPosition(pos);
  return rt;
}

Text* AddLabel(Scene& scene, Transform* parent, const char* name, const std::string& text, int size, Color color,
               TextAnchor align) {
  GameObject* go = scene.CreateGameObject(name, parent);
  auto* t = go->AddComponent<Text>();
  t->set_text(text);
  t->set_fontSize(size);
  t->set_color(color);
  t->set_alignment(align);
  t->set_raycastTarget(false);
  return t;
}

}  // namespace

void BuildUiDemo(Engine& engine, std::function<void()> onClick) {
  UiSystem::Install(engine);
  Scene& scene = engine.scene();

  GameObject* canvasObject = scene.CreateGameObject("UiDemoCanvas");
  canvasObject->AddComponent<Canvas>()->set_sortingOrder(10);
  canvasObject->AddComponent<CanvasScaler>();
  canvasObject->AddComponent<GraphicRaycaster>();
  Transform* root = canvasObject->transform();

  // Header strip along the top.
  GameObject* header = scene.CreateGameObject("Header", root);
  auto* headerImage = header->AddComponent<Image>();
  headerImage->set_color({0.05f, 0.18f, 0.32f, 0.85f});
  headerImage->set_raycastTarget(false);
  RectTransform* headerRect = Place(header, {0, 1}, {1, 1}, {0, 0}, {0, 330});
  // With the pivot on the top edge, position 0 hangs all 330 units below the screen's top; a
  // centred pivot would put 165 of them above it.
  headerRect->set_pivot({0.5f, 1});

  Text* title = AddLabel(scene, header->transform(), "Title", "Tidefire", 110, Color::white(), TextAnchor::MiddleCenter);
  Place(title->gameObject(), {0, 0.45f}, {1, 1}, {0, 0}, {0, 0});
  Text* japanese = AddLabel(scene, header->transform(), "JapaneseLabel", "日本語のラベル・中文标签", 56,
                            {1, 0.85f, 0.35f, 1}, TextAnchor::MiddleCenter);
  Place(japanese->gameObject(), {0, 0.05f}, {1, 0.45f}, {0, 0}, {0, 0});

  // The button near the bottom.
  GameObject* button = scene.CreateGameObject("DemoButton", root);
  auto* buttonImage = button->AddComponent<Image>();
  buttonImage->set_color(kButtonColors[0]);
  Place(button, {0.5f, 0}, {0.5f, 0}, {0, 360}, {620, 180});
  Text* buttonLabel = AddLabel(scene, button->transform(), "Label", "Tap me!", 72, Color::white(), TextAnchor::MiddleCenter);
  Place(buttonLabel->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* behaviour = button->AddComponent<DemoButton>();
  behaviour->image = buttonImage;
  behaviour->label = buttonLabel;
  behaviour->onClick = std::move(onClick);
}

}  // namespace engine
