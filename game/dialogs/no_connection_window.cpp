/*
 * Shows and hides the no-connection window by easing one value, animCurrent, toward animGoal. Show
 * sets the goal to 1 and Hide sets it to 0; Update moves the value and Apply turns it into the
 * dimming, the frame's scale and the icon's colour. The component sits on the root, so it goes on
 * updating while the frame is switched off.
 */
#include "game/dialogs/no_connection_window.h"

#include <cmath>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/device/device.h"
#include "game/dialogs/dialog_button.h"

namespace Tessel {

void NoConnectionWindow::Awake() {
  animCurrent = 0;
  Apply();
}

NoConnectionWindow* NoConnectionWindow::Create(engine::Scene& scene, engine::GameObject* parent) {
  using namespace dialog_ui;
  engine::GameObject* root = CanvasRoot(scene, "NoConnectionWindow", parent, 31000);
  engine::Image* black = Panel("BlackScreen", root, {0, 0}, {1, 1}, engine::Color(0, 0, 0, 0));
  engine::GameObject* frame = Panel("Frame", root, {0.1f, 0.38f}, {0.9f, 0.62f}, engine::Color::white())->gameObject();
  engine::Image* mark = Panel("Icon", frame, {0.42f, 0.6f}, {0.58f, 0.9f}, engine::Color(0, 0, 0, 1));
  engine::Text* message = Label("Text", frame, {0.05f, 0.08f}, {0.95f, 0.56f}, "", 44, engine::Color(0.1f, 0.1f, 0.1f, 1), true);
  auto* window = root->AddComponent<NoConnectionWindow>();
  window->blackScreen = black;
  window->icon = mark;
  window->frameTransform = frame->transform();
  window->text = message;
  // The references are set by now, so this call puts the new window in its hidden state.
  window->Apply();
  return window;
}

void NoConnectionWindow::Show() {
  // Apply switched these off when the window closed, so they must come back on before it can ease
  // open.
  if (blackScreen) blackScreen->set_enabled(true);
  if (frameTransform) frameTransform->gameObject()->SetActive(true);
  animGoal = 1;
  engine::SystemLanguage language = engine::SystemLanguage::English;
  if (engine::Device* device = engine().Get<engine::Device>()) language = device->systemLanguage();
  const char* message = kTextOther;
  if (language == engine::SystemLanguage::Chinese || language == engine::SystemLanguage::ChineseSimplified)
    message = kTextChinese;
  else if (language == engine::SystemLanguage::Japanese)
    message = kTextJapanese;
  if (text) text->set_text(message);
}

void NoConnectionWindow::Update() {
  // Unscaled time keeps the window moving while the game is paused. At 1/60 s a step covers about
  // 27% of the remaining way: 0, 0.27, 0.46.
  animCurrent += (animGoal - animCurrent) * engine().time().unscaledDeltaTime() * 16.0f;
  Apply();
}

void NoConnectionWindow::Apply() {
  if (blackScreen) blackScreen->set_color(engine::Color(0, 0, 0, animCurrent * 0.5f));
  if (frameTransform) frameTransform->set_localScale(engine::Vector3(animCurrent * 0.75f, animCurrent * 0.75f, 1));
  if (icon) {
    const double t = gameObject() ? engine().time().realtimeSinceStartupAsDouble() : 0.0;
    // The sine gives a red level between 0 and 0.4 with a period of two seconds.
    const float pulse = static_cast<float>((std::sin(t * std::numbers::pi) + 1.0) * 0.2);
    icon->set_color(engine::Color(pulse, 0, 0, 1));
  }
  // Easing only approaches zero, so a small threshold ends it. Testing the goal as well keeps an
  // opening window, which also starts near zero, switched on.
  if (animGoal == 0 && animCurrent < kHiddenBelow) {
    if (blackScreen) blackScreen->set_enabled(false);
    if (frameTransform) frameTransform->gameObject()->SetActive(false);
  }
}

}  // namespace Tessel
