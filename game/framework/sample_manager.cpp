/*
 * Prepares a level on waking, starts it at the first frame, and after a win or a loss pops up the
 * matching label, waits and moves on to the next level.
 */
#include "game/framework/sample_manager.h"

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/waits.h"
#include "engine/tween/tweens.h"

namespace Corvalen::Draftwell::Sample {

void Manager::Awake() { Prepare(); }
void Manager::Start() { GameStart(); }

void Manager::Prepare() {
  Draftwell::Manager::Prepare();
  // CoShowResult leaves its label visible, so it is hidden here.
  if (engine::Transform* t = _completeLabel.get()) t->gameObject()->SetActive(false);
  if (engine::Transform* t = _failedlabel.get()) t->gameObject()->SetActive(false);
  if (engine::Transform* root = _levelRoot.get()) root->set_localPosition(_levelSlideInPositon);
}

// The label is passed by value as a Ref because the routine outlives the call that made it.
engine::Routine Manager::CoShowResult(engine::Ref<engine::Transform> label, float waitSeconds) {
  if (engine::Transform* t = label.get()) {
    t->gameObject()->SetActive(true);
    t->set_localScale(engine::Vector3(0, 0, 0));
    co_yield engine::Tweens::Scale(t, 1.0f, kLabelGrowSeconds).SetEase(engine::Ease::OutBack).WaitForCompletion();
  }
  // The wait begins after the growth, so a win takes 0.35 + 2 seconds; a missing label skips only
  // the growth.
  co_yield std::make_shared<engine::WaitForSeconds>(waitSeconds);
  NextLevel();
}

engine::Routine Manager::CoGameOver() { return CoShowResult(_completeLabel, kCompleteWaitSeconds); }
engine::Routine Manager::CoFailed() { return CoShowResult(_failedlabel, kFailedWaitSeconds); }

}  // namespace Corvalen::Draftwell::Sample
