#pragma once
// One in-game advertising placement in the level scene: a billboard of ours (a dark frame on two
// posts with a bright panel) whose panel changes colour every `creativeSeconds` of real time, as if
// the service rotated its creatives. It shows only once the in-game advertising service
// (sdk::InGameAds, an engine service) has been started; before that the billboard is blank grey.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/render/color.h"

namespace engine {
class Material;
}

namespace sdk {

class InGameAdPlacement final : public engine::ComponentBase<InGameAdPlacement> {
 public:
  InGameAdPlacement() = default;
  InGameAdPlacement(const InGameAdPlacement& o) : ComponentBase(o), width(o.width), height(o.height), creativeSeconds(o.creativeSeconds) {}

  float width = 4.0f;   // panel size in metres
  float height = 2.25f;
  float creativeSeconds = 5.0f;

  // The creative on show (−1 before the service started).
  int creative() const { return creative_; }
  engine::Color panelColor() const;

  void Start() override;
  void Update() override;

 private:
  void Build();
  engine::Ref<engine::GameObject> panel_;
  std::shared_ptr<engine::Material> panelMaterial_;
  int creative_ = -1;
  float shown_ = 0;
};

}  // namespace sdk
