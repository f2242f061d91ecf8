/*
 * Assembles a playable scene in code: camera, light, level templates, a screen canvas and the
 * manager that plays the levels. BuildProtoScene creates the parts in the order they depend on
 * each other, connects them and returns pointers to the main ones. The manager's object stays
 * inactive until its settings, labels and button are connected, and switching it on is the last
 * step. From then on ProtoHud polls the manager and rewrites the heads-up texts when the current
 * level changes.
 */
#include "game/framework/proto_scene.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/render_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/framework/main_button.h"
#include "game/framework/proto_levels.h"
#include "game/framework/proto_templates.h"
#include "game/framework/sample_manager.h"

namespace proto {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

constexpr Color kSky{0.58f, 0.80f, 0.96f, 1};

// Keeps the heads-up line in step with the level being played.
class ProtoHud final : public engine::ComponentBase<ProtoHud> {
 public:
  // BuildProtoScene fills this and the next three fields after adding the component; without a
  // manager LateUpdate returns at once.
  engine::Ref<Corvalen::Draftwell::Manager> manager;
  engine::Ref<engine::Text> title;
  engine::Ref<engine::Text> hint;
  int levelCount = 1;

  void LateUpdate() override {
    auto* m = manager.get();
    if (!m) return;
    auto* level = dynamic_cast<ProtoLevel*>(m->currentLevel());
    // The texts are rebuilt only when the level changes. If the shown level is gone and no new one
    // exists, both sides are null and the old text stays.
    if (level == shown_.get()) return;
    shown_ = level;
    // One is added to the index, so index 0 with three templates reads "LEVEL 1 / 3".
    if (auto* t = title.get())
      t->set_text("LEVEL " + std::to_string(m->levelIndex() + 1) + " / " + std::to_string(levelCount));
    // A current level that is not a ProtoLevel comes out of the cast as null and clears the hint.
    if (auto* h = hint.get()) h->set_text(level ? std::string(level->hint()) : std::string());
  }

 private:
  engine::Ref<ProtoLevel> shown_;  // reads absent once that level is gone
};

// The size is added to the span between the anchors: with equal anchors it is the size itself, and
// with anchors {0,0} to {1,1} a zero size fills the parent.
engine::RectTransform* Place(GameObject* go, Vector2 anchorMin, Vector2 anchorMax, Vector2 position, Vector2 size) {
  auto* rt = go->GetComponent<engine::RectTransform>();
  if (!rt) rt = go->AddComponent<engine::RectTransform>();
  rt->set_anchorMin(anchorMin);
  rt->set_anchorMax(anchorMax);
  rt->set_sizeDelta(size);
  rt->set_anchoredPosition(position);
  return rt;
}

engine::Text* Label(engine::Scene& scene, engine::Transform* parent, const char* name, const char* text, int size,
                    Color color) {
  GameObject* go = scene.CreateGameObject(name, parent);
  auto* t = go->AddComponent<engine::Text>();
  t->set_text(text);
  t->set_fontSize(size);
  t->set_color(color);
  t->set_alignment(engine::TextAnchor::MiddleCenter);
  // Labels lie in front of the full-screen button, so they must not catch the presses meant for
  // it.
  t->set_raycastTarget(false);
  // The text covers its whole parent; a caller that wants only a part of it calls Place again on
  // the result.
  Place(go, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  return t;
}

// A result label: a coloured panel with a word on it.
engine::Transform* ResultLabel(engine::Scene& scene, engine::Transform* canvas, const char* name, const char* word,
                               Color color) {
  GameObject* panel = scene.CreateGameObject(name, canvas);
  auto* image = panel->AddComponent<engine::Image>();
  image->set_color(color);
  image->set_raycastTarget(false);
  Place(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -600}, {820, 250});
  Label(scene, panel->transform(), "Word", word, 120, Color::white());
  // The manager grows the label through this transform and reaches the object to show or hide
  // through it.
  return panel->transform();
}

}  // namespace

ProtoScene BuildProtoScene(engine::Engine& engine, int firstLevel) {
  engine::UiSystem::Install(engine);
  engine::Scene& scene = engine.scene();
  ProtoScene out;

  GameObject* cameraObject = scene.CreateGameObject("Main Camera");
  cameraObject->set_tag("MainCamera");
  out.camera = cameraObject->AddComponent<engine::Camera>();
  out.camera->set_orthographic(true);
  out.camera->set_orthographicSize(8);
  out.camera->set_backgroundColor(kSky);
  // The levels stand around z = 0, so pieces with a smaller z are nearer to the camera and cover
  // those behind.
  cameraObject->transform()->set_position({0, 0, -12});

  AddProtoLighting(engine);

  out.templates = BuildProtoTemplates(scene);

  // The screen: the main button at the back, the heads-up line and the result labels in front.
  GameObject* canvasObject = scene.CreateGameObject("ProtoCanvas");
  canvasObject->AddComponent<engine::Canvas>()->set_sortingOrder(5);
  canvasObject->AddComponent<engine::CanvasScaler>();
  canvasObject->AddComponent<engine::GraphicRaycaster>();
  engine::Transform* canvas = canvasObject->transform();

  // Later siblings are drawn over earlier ones, so the button has to be created before the rest of
  // the canvas.
  GameObject* buttonObject = scene.CreateGameObject("MainButton", canvas);
  auto* buttonImage = buttonObject->AddComponent<engine::Image>();
  // The image is invisible but, unlike the header and the result panels, is not taken out of
  // raycasting, which gives the button its area to press.
  buttonImage->set_color(Color::clear());
  Place(buttonObject, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  out.mainButton = buttonObject->AddComponent<Corvalen::Draftwell::MainButton>();

  GameObject* header = scene.CreateGameObject("Header", canvas);
  auto* headerImage = header->AddComponent<engine::Image>();
  headerImage->set_color({0.08f, 0.16f, 0.30f, 0.55f});
  headerImage->set_raycastTarget(false);
  engine::RectTransform* headerRect = Place(header, {0, 1}, {1, 1}, {0, 0}, {0, 300});
  // With the pivot on its top edge the 300-unit strip hangs down from the top of the screen; a
  // centred pivot would push half of it out of view.
  headerRect->set_pivot({0.5f, 1});
  out.title = Label(scene, header->transform(), "Title", "LEVEL", 84, Color::white());
  // The title takes the upper half of the header, 150 of its 300 units.
  Place(out.title->gameObject(), {0, 0.5f}, {1, 1}, {0, 0}, {0, 0});
  out.hint = Label(scene, header->transform(), "Hint", "", 52, {1, 0.88f, 0.45f, 1});
  // The hint runs from 5% to 50% of the header height, 15 to 150 units above its lower edge, so it
  // never overlaps the title's area.
  Place(out.hint->gameObject(), {0, 0.05f}, {1, 0.5f}, {0, 0}, {0, 0});
  engine::Text* keys = Label(scene, canvas, "Keys", "Keys 1-3 jump to a level", 38, {1, 1, 1, 0.8f});
  Place(keys->gameObject(), {0, 0}, {1, 0}, {0, 70}, {0, 80});

  engine::Transform* complete = ResultLabel(scene, canvas, "CompleteLabel", "COMPLETE!", {0.22f, 0.72f, 0.35f, 0.95f});
  engine::Transform* failed = ResultLabel(scene, canvas, "FailedLabel", "FAILED", {0.88f, 0.25f, 0.25f, 0.95f});

  // The manager is set up while inactive, so that it prepares its first level with its settings in place.
  GameObject* managerObject = scene.CreateGameObject("ProtoManager");
  managerObject->SetActive(false);
  // As a child of the manager's object, the level root is inactive too until the manager is
  // switched on.
  GameObject* levelRoot = scene.CreateGameObject("LevelRoot", managerObject->transform());
  out.manager = managerObject->AddComponent<Corvalen::Draftwell::Sample::Manager>();
  Corvalen::Draftwell::Manager::Settings settings;
  settings.levelRoot = levelRoot->transform();
  // The order of the templates becomes the order of the level indices that the title shows.
  for (ProtoLevel* t : out.templates) settings.levels.emplace_back(t);
  settings.firstLevel = firstLevel;
  out.manager->Setup(std::move(settings));
  // The labels must be known before the manager wakes, because its Prepare is what hides them.
  out.manager->SetResultLabels(complete, failed);
  out.mainButton->Setup(out.manager);

  auto* hud = canvasObject->AddComponent<ProtoHud>();
  hud->manager = out.manager;
  hud->title = out.title;
  hud->hint = out.hint;
  // The settings have been moved into the manager by now, so the count comes from out.templates.
  hud->levelCount = static_cast<int>(out.templates.size());

  // This wakes the manager, which prepares the first level at once, so everything it uses has to
  // be connected above.
  managerObject->SetActive(true);
  return out;
}

}  // namespace proto
