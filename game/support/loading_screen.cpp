/*
 * Drives the loading gauge and the music while the cover is enabled. OnEnable starts the gauge and
 * the calm loop, OnEnable and Update both count passed stages, and OnDisable starts the play loop.
 */
#include "game/support/loading_screen.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

#include "game/support/loading_logo.h"
#include "game/support/music.h"
#include "game/support/sound_manager.h"

namespace Tessel {

void LoadingScreen::OnEnable() {
  shown_ = true;
  passed_ = 0;
  if (LoadingLogo* l = logo.get()) {
    // The extra step is the screen's own showing: three stages make four steps, and the gauge
    // heads for 1/4 at once.
    l->Init(static_cast<int>(stages.value.size()) + 1);
    l->Next();
  }
  if (SoundManager* s = sound.get(); s && s->initialized()) s->PlayBgm(GameMusic::kCalm, 0, true, 0, 1.0f);
  CountStages();
}

void LoadingScreen::Update() { CountStages(); }

void LoadingScreen::CountStages() {
  // Stops at the first test that fails, so a later stage waits for the earlier ones; a passed
  // stage is not tested again. Each entry must hold a callable, since calling an empty
  // std::function throws.
  while (passed_ < static_cast<int>(stages.value.size()) && stages.value[static_cast<size_t>(passed_)]()) {
    ++passed_;
    if (LoadingLogo* l = logo.get()) l->Next();
  }
}

void LoadingScreen::OnDisable() {
  if (!shown_) return;
  shown_ = false;
  // Torn down (with its tree or the scene) rather than lifted: nothing to hand over.
  if (gameObject()->destroying() || transform()->root()->gameObject()->destroying()) return;
  if (SoundManager* s = sound.get(); s && s->initialized())
    s->PlayBgm(GameMusic::kTheme, 0, true, GameMusic::kCrossfade, GameMusic::kCrossfade, GameMusic::kCrossfade);
}

}  // namespace Tessel
