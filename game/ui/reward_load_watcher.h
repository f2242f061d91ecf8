#pragma once
// Keeps an advertisement-driven button in step with the advertisement's availability: greyed out
// with a turning spinner while none is ready.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fresh_on_copy.h"
#include "engine/core/game_object.h"
#include "engine/tween/tween.h"
#include "game/input/bd_button.h"

class RewardLoadWatcher : public engine::ComponentBase<RewardLoadWatcher> {
 public:
  RewardLoadWatcher() = default;
  RewardLoadWatcher(const RewardLoadWatcher&) = default;

  engine::Ref<BdButton> _button;
  engine::Ref<engine::Component> _eventTrigger;  // may be absent
  engine::Ref<engine::GameObject> _grayOutTransform;
  engine::Ref<engine::Transform> _loadImageTransform;
  std::vector<engine::Ref<engine::GameObject>> _ottherTransform;

  void SetState(bool ready);

  void Start() override;
  void OnDestroy() override;

 private:
  engine::FreshOnCopy<engine::Tween> _spin;
};
