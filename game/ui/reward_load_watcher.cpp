/*
 * Switches a button between its ready look and a greyed-out look with a spinner, as the caller
 * reports through SetState; the spinner's tween lives from Start to OnDestroy.
 */
#include "game/ui/reward_load_watcher.h"

#include "engine/tween/tweens.h"
#include "game/effects/tween_utils.h"

void RewardLoadWatcher::Start() {
  if (engine::Transform* t = _loadImageTransform.get()) {
    _spin.value = engine::Tweens::LocalRotate(t, {0, 0, 360}, 2);
    // Each loop adds another 360 degrees in 2 s at constant speed, so the spinner turns without a
    // jump.
    _spin.value.SetRelative().SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Incremental).SetUpdate(true);
  }
}

void RewardLoadWatcher::OnDestroy() { TweenUtils::Kill(_spin.value); }

void RewardLoadWatcher::SetState(bool ready) {
  if (BdButton* b = _button.get()) b->SetActive(ready);
  if (engine::Component* trigger = _eventTrigger.get()) trigger->set_enabled(ready);
  for (auto& part : _ottherTransform)
    if (engine::GameObject* p = part.get()) p->SetActive(ready);
  if (engine::GameObject* g = _grayOutTransform.get()) g->SetActive(!ready);
  if (engine::Transform* t = _loadImageTransform.get()) t->gameObject()->SetActive(!ready);
}

