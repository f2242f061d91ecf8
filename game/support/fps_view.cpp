/*
 * Smooths frame times and shows them as rates in a text element. Update passes the unscaled frame
 * time to Step, which updates both averages before it looks at the label. AddFpsView creates the
 * label and links it to the view.
 */
#include "game/support/fps_view.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace Tessel {

void FpsView::Show() {
  if (engine::Text* t = text.get()) t->set_enabled(true);
}

void FpsView::Hide() {
  if (engine::Text* t = text.get()) t->set_enabled(false);
}

void FpsView::Step(float dt) {
  // Each frame closes a fixed share of the gap: at 0.05, a 0.030 s frame moves an average of 0.010
  // to 0.011.
  _frameTime += (dt - _frameTime) * interpolation;
  // Raising to a power lets long frames dominate: with 8, a frame twice as long weighs 256 times
  // as much. The root below turns the result back into seconds.
  _frameTimePowered += (std::pow(dt, spikePower) - _frameTimePowered) * interpolation;
  engine::Text* t = text.get();
  if (!t || !t->enabled()) return;
  const float average = 1 / _frameTime;
  const float spike = 1 / std::pow(_frameTimePowered, 1 / spikePower);
  // Formatted on the stack and handed to the label only when it changed: a steady rate costs nothing.
  std::array<char, 96> buffer;
  const auto written = fmt::format_to_n(buffer.data(), buffer.size(), "AVG: {:.1f}\nSPK: {:.1f}", average, spike);
  // `size` is the full formatted length even when the text was cut, so it is limited to the
  // buffer.
  const std::string_view shown(buffer.data(), std::min(written.size, buffer.size()));
  if (t->text() != shown) t->set_text(std::string(shown));
}

void FpsView::Update() { Step(engine().time().unscaledDeltaTime()); }

FpsView* AddFpsView(engine::Scene& scene, engine::GameObject* parent) {
  if (!parent) {
    parent = scene.CreateGameObject("FpsCanvas");
    parent->AddComponent<engine::Canvas>()->set_sortingOrder(1000);
    parent->AddComponent<engine::CanvasScaler>();
  }
  engine::GameObject* go = scene.CreateGameObject("FpsView", parent->transform());
  auto* label = go->AddComponent<engine::Text>();
  label->set_fontSize(40);
  label->set_color({1, 1, 0.6f, 1});
  label->set_alignment(engine::TextAnchor::UpperLeft);
  label->set_horizontalOverflow(engine::HorizontalWrapMode::Overflow);
  label->set_raycastTarget(false);
  auto* rt = go->GetComponent<engine::RectTransform>();
  // Anchors and pivot all sit at the parent's top-left corner, so the offset {24, -24} moves the
  // label right and down from there.
  rt->set_anchorMin({0, 1});
  rt->set_anchorMax({0, 1});
  rt->set_pivot({0, 1});
  rt->set_sizeDelta({420, 110});
  rt->set_anchoredPosition({24, -24});
  auto* view = go->AddComponent<FpsView>();
  view->text = label;
  return view;
}

}  // namespace Tessel
