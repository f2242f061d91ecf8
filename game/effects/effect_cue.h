#pragma once
// On an effect template: what a player hears and feels when the effect is shown, a sound effect
// by name (none when empty) and a camera shake of the given strength (none at 0).
#include <string>

#include "engine/core/component.h"

class EffectCue : public engine::ComponentBase<EffectCue> {
 public:
  std::string sound;
  float soundVolume = 0;  // decibels added to the sound's own level
  float shake = 0;        // ShakeRequests strength

  void OnEnable() override;
};
