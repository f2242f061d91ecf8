#pragma once
// The sample prototype manager: a completion label and a failure label that pop up after a result,
// then the next level. Prepares its first level when created and starts it at its first frame.
#include "engine/core/object.h"
#include "game/framework/manager.h"

namespace engine {
class Transform;
}

namespace Corvalen::Draftwell::Sample {

class Manager : public engine::ComponentBase<Sample::Manager, Draftwell::Manager> {
 public:
  // The labels shown after a won and after a lost level.
  void SetResultLabels(engine::Transform* complete, engine::Transform* failed) {
    _completeLabel = complete;
    _failedlabel = failed;
  }
  engine::Transform* completeLabel() const { return _completeLabel.get(); }
  engine::Transform* failedLabel() const { return _failedlabel.get(); }

  static constexpr float kLabelGrowSeconds = 0.35f;
  static constexpr float kCompleteWaitSeconds = 2.0f;
  static constexpr float kFailedWaitSeconds = 1.0f;

  // The base Prepare; both labels hidden and the level root at its slide-in position.
  void Prepare() override;
  engine::Routine CoGameOver() override;
  engine::Routine CoFailed() override;

  void Awake() override;
  void Start() override;

 private:
  engine::Routine CoShowResult(engine::Ref<engine::Transform> label, float waitSeconds);

  engine::Ref<engine::Transform> _completeLabel;
  engine::Ref<engine::Transform> _failedlabel;
};

}  // namespace Corvalen::Draftwell::Sample
