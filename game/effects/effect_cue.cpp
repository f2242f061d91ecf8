/*
 * Requests the shake and plays the sound whenever the component is enabled; without a game or
 * sound manager the sound is skipped.
 */
#include "game/effects/effect_cue.h"

#include "engine/core/engine.h"
#include "game/effects/shake_requests.h"
#include "game/flow/game_manager.h"
#include "game/support/sound_manager.h"

void EffectCue::OnEnable() {
  if (shake > 0) ShakeRequests::Of(engine()).Add(shake);
  if (sound.empty()) return;
  if (GameManager* gm = GameManager::instance(); gm && gm->sound()) gm->sound()->PlaySe(sound, soundVolume);
}
