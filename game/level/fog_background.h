#pragma once
// On the "Fog" background: the scene is fogged while this background is shown.
#include "engine/core/component.h"
#include "engine/render/render_world.h"

class FogBackground : public engine::ComponentBase<FogBackground> {
 public:
  engine::Color colour{0.78f, 0.82f, 0.86f, 1};
  float start = 12;
  float end = 60;

  void OnEnable() override {
    auto& s = engine::RenderWorld::Of(engine()).settings();
    s.fog = true;
    s.fogColor = colour;
    s.fogStartDistance = start;
    s.fogEndDistance = end;
  }
  void OnDisable() override { engine::RenderWorld::Of(engine()).settings().fog = false; }
};
