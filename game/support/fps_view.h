#pragma once
// An on-screen frame-rate readout: the average frame rate and a spike-weighted frame rate that long
// frames pull down strongly ("AVG: 59.8\nSPK: 41.2"), updated every frame from the unscaled clock.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
class Scene;
class Text;
}  // namespace engine

namespace Tessel {

class FpsView : public engine::ComponentBase<FpsView> {
 public:
  engine::Ref<engine::Text> text;
  float spikePower = 8;
  float interpolation = 0.05f;

  // Switch the text element on and off (the averages keep running while it is off).
  void Show();
  void Hide();

  // One frame of `unscaledDeltaTime` seconds (Update does this with the engine's clock).
  void Step(float unscaledDeltaTime);
  float frameTime() const { return _frameTime; }
  float frameTimePowered() const { return _frameTimePowered; }

  void Update() override;

 private:
  float _frameTime = 0;
  float _frameTimePowered = 0;
};

// Adds a readout in the top-left corner under `parent` (a canvas element), or on a canvas of its own
// in front of everything when `parent` is nullptr. The game scene keeps one in a development build.
FpsView* AddFpsView(engine::Scene& scene, engine::GameObject* parent);

}  // namespace Tessel
