/*
 * Builds the in-level screen in code, with no image files: one white disc is computed once and
 * shared by the progress row and the round buttons, each tinting it with its own colour. Small
 * helpers create an object under a parent, give it a graphic and place it by anchor and offset.
 * The builder puts them together under one canvas and hands the resulting components to the UI
 * manager and the progress component through their public fields.
 */
#include "app/game_screen_content.h"

#include <cmath>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/effects/button_press_animation.h"
#include "game/input/bd_button.h"
#include "game/level/level_progress.h"
#include "game/ui/game_ui_manager.h"
#include "game/ui/vibration_button.h"

namespace app {

namespace {

// A white disc with a soft rim, drawn in code; tinted by each image's colour.
std::shared_ptr<engine::Sprite> Disc() {
  constexpr int n = 96;
  auto tex = std::make_shared<engine::Texture2D>(n, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Maps pixel centres to the range -1 to 1, so the disc is symmetric: column 0 gives -0.99
      // and column 95 gives 0.99.
      float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
      float d = std::sqrt(dx * dx + dy * dy);
      // One unit of d is 48 pixels, so the product is the distance to the rim in pixels and the
      // edge fades over the last one. A d of 0.99 gives 0.48; the corners lie past 1 and clamp to
      // 0.
      float a = std::clamp((1.0f - d) * n * 0.5f, 0.0f, 1.0f);
      tex->SetPixel(x, y, engine::Color(1, 1, 1, a));
    }
  tex->Apply();
  return engine::Sprite::Create(tex);
}

// Both anchors get the same point, so the rectangle does not stretch with its parent and size is
// its full size. A RectTransform already on the object is reused.
engine::RectTransform* Place(engine::GameObject* go, engine::Vector2 anchor, engine::Vector2 pos, engine::Vector2 size) {
  auto* rt = go->GetComponent<engine::RectTransform>();
  if (!rt) rt = go->AddComponent<engine::RectTransform>();
  rt->set_anchorMin(anchor);
  rt->set_anchorMax(anchor);
  rt->set_sizeDelta(size);
  rt->set_anchoredPosition(pos);
  return rt;
}

engine::Text* Label(engine::Scene& scene, engine::GameObject* parent, const std::string& text, int size,
                    engine::Color colour) {
  engine::GameObject* go = scene.CreateGameObject("Label", parent->transform());
  auto* t = go->AddComponent<engine::Text>();
  t->set_text(text);
  t->set_fontSize(size);
  t->set_color(colour);
  t->set_alignment(engine::TextAnchor::MiddleCenter);
  // Keeps the text from catching the pointer, so a press on a button's glyph reaches the button.
  t->set_raycastTarget(false);
  auto* rt = go->AddComponent<engine::RectTransform>();
  rt->set_anchorMin({0, 0});
  rt->set_anchorMax({1, 1});
  // With the anchors at opposite corners, a zero size difference makes the label exactly as large
  // as its parent, whatever size that has.
  rt->set_sizeDelta({0, 0});
  return t;
}

// Places the disc relative to its parent's centre. The raycast flag decides whether it can catch
// the pointer; the progress row passes false throughout.
engine::GameObject* DiscImage(engine::Scene& scene, engine::GameObject* parent, const char* name,
                              const std::shared_ptr<engine::Sprite>& disc, engine::Vector2 pos, float size,
                              engine::Color colour, bool raycast) {
  engine::GameObject* go = scene.CreateGameObject(name, parent->transform());
  auto* img = go->AddComponent<engine::Image>();
  img->set_sprite(disc);
  img->set_color(colour);
  img->set_raycastTarget(raycast);
  Place(go, {0.5f, 0.5f}, pos, {size, size});
  return go;
}

// The image's raycast setting is left as it comes, unlike in DiscImage, since this disc is the
// surface to be pressed.
BdButton* RoundButton(engine::Scene& scene, engine::GameObject* canvas, const char* name,
                      const std::shared_ptr<engine::Sprite>& disc, engine::Vector2 anchor, engine::Vector2 pos,
                      engine::Color colour, const std::string& glyph) {
  engine::GameObject* go = scene.CreateGameObject(name, canvas->transform());
  auto* img = go->AddComponent<engine::Image>();
  img->set_sprite(disc);
  img->set_color(colour);
  Place(go, anchor, pos, {170, 170});
  Label(scene, go, glyph, 64, engine::Color::white());
  go->AddComponent<Tessel::UI::ButtonPressAnimation>();
  return go->AddComponent<BdButton>();
}

}  // namespace

// Call it once per screen: each call creates a new canvas and overwrites the button and progress
// fields in ui.
void BuildGameScreen(engine::Scene& scene, engine::GameObject* parent, GameUiManager& ui) {
  engine::UiSystem::Install(scene.engine());
  auto disc = Disc();
  engine::GameObject* canvas = scene.CreateGameObject("GameScreen", parent->transform());
  canvas->AddComponent<engine::Canvas>()->set_sortingOrder(0);
  canvas->AddComponent<engine::CanvasScaler>();
  canvas->AddComponent<engine::GraphicRaycaster>();

  // Level label and the five-step row along the top.
  engine::GameObject* progressRoot = scene.CreateGameObject("LevelProgress", canvas->transform());
  Place(progressRoot, {0.5f, 1}, {0, -230}, {900, 260});
  auto* progress = progressRoot->AddComponent<LevelProgress>();
  progress->_root = progressRoot;
  engine::GameObject* levelLabel = scene.CreateGameObject("LevelText", progressRoot->transform());
  Place(levelLabel, {0.5f, 1}, {0, -40}, {700, 110});
  progress->_levelText = Label(scene, levelLabel, "Level. 01", 84, engine::Color::white());
  for (int i = 0; i < 5; ++i) {
    // The five steps lie 160 apart around the centre, at -320, -160, 0, 160 and 320.
    engine::Vector2 at{-320.0f + 160.0f * static_cast<float>(i), -40};
    engine::GameObject* step = DiscImage(scene, progressRoot, "Step", disc, at, 96, {1, 1, 1, 0.35f}, false);
    // Each step gets all three state discs and a number. The four lists grow together, so index i
    // means the same step in each of them; adding to one alone would break that.
    progress->_completes.emplace_back(DiscImage(scene, step, "Complete", disc, {0, 0}, 96, {0.35f, 0.85f, 0.45f, 1}, false));
    progress->_nexts.emplace_back(DiscImage(scene, step, "Next", disc, {0, 0}, 40, {1, 1, 1, 0.9f}, false));
    progress->_currents.emplace_back(DiscImage(scene, step, "Current", disc, {0, 0}, 110, {1, 0.78f, 0.2f, 1}, false));
    progress->_texts.emplace_back(Label(scene, step, "01", 40, engine::Color(0.1f, 0.15f, 0.25f)));
  }
  ui.levelProgress = progress;

  // Each button is anchored to a different corner, and the signs of its offset point inwards:
  // (130, -130) from the top left goes right and down.
  ui.retryButton = RoundButton(scene, canvas, "RetryButton", disc, {0, 1}, {130, -130}, {0.2f, 0.6f, 0.95f, 1}, "↻");
  ui.weaponButton = RoundButton(scene, canvas, "WeaponButton", disc, {1, 0}, {-130, 330}, {0.95f, 0.55f, 0.2f, 1}, "GUN");
  ui.rewardButton = RoundButton(scene, canvas, "RewardButton", disc, {0, 0}, {130, 330}, {0.55f, 0.35f, 0.9f, 1}, "★");
  BdButton* vib = RoundButton(scene, canvas, "VibrationButton", disc, {1, 1}, {-130, -130}, {0.3f, 0.75f, 0.5f, 1}, "≋");
  // The manager is given this wrapper rather than the plain button, so the button must be linked
  // into it.
  auto* vibration = vib->gameObject()->AddComponent<VibrationButton>();
  vibration->_button = vib;
  ui.vibrationButton = vibration;
}

}  // namespace app
