/*
 * Builds the gauge from two nested objects: a track that carries the LoadingLogo, and a bar inside
 * it whose width the logo sets. Neither image is a raycast target, so the gauge does not catch
 * pointer input.
 */
#include "game/support/loading_logo_view.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/support/loading_logo.h"

namespace Tessel {

LoadingLogo* AddLoadingLogo(engine::Scene& scene, engine::GameObject* parent, float y) {
  engine::GameObject* track = scene.CreateGameObject("LoadingGauge", parent ? parent->transform() : nullptr);
  auto* trackRect = track->AddComponent<engine::RectTransform>();  // before the image: it may not be awake yet
  auto* trackImage = track->AddComponent<engine::Image>();
  trackImage->set_color({0.1f, 0.14f, 0.22f, 0.8f});
  trackImage->set_raycastTarget(false);
  auto* logo = track->AddComponent<LoadingLogo>();
  // The extra 16 units leave a margin of 8 at each end of the full bar, matching the bar's offset
  // of 8 below.
  trackRect->set_sizeDelta({logo->gaugeLength + 16, 40});
  trackRect->set_anchoredPosition({0, y});

  engine::GameObject* bar = scene.CreateGameObject("Bar", track->transform());
  auto* barRect = bar->AddComponent<engine::RectTransform>();
  auto* barImage = bar->AddComponent<engine::Image>();
  barImage->set_color({0.98f, 0.78f, 0.20f, 1});
  barImage->set_raycastTarget(false);
  barRect->set_anchorMin({0, 0.5f});
  barRect->set_anchorMax({0, 0.5f});
  // With anchors and pivot on the left edge, a change of width moves only the right end.
  barRect->set_pivot({0, 0.5f});
  barRect->set_sizeDelta({0, 24});
  barRect->set_anchoredPosition({8, 0});
  logo->gaugeTransform = barRect;
  // Called after the bar is assigned, so that Init also sets the bar's width to 0.
  logo->Init(1);
  return logo;
}

}  // namespace Tessel
