#pragma once
// Music and sound effects on their channels.
// (Start-up stand-in: initialisation and the effect call the game makes; playback comes later.)
#include <string>

#include "engine/core/component.h"

namespace Tessel {

class SoundManager : public engine::ComponentBase<SoundManager> {
 public:
  void Initialize() { initialized_ = true; }
  bool initialized() const { return initialized_; }
  void PlaySe(const std::string& name, float volume = 0, bool loop = false, bool stopSame = true, float pitch = 1,
              float delay = 0) {
    (void)name, (void)volume, (void)loop, (void)stopSame, (void)pitch, (void)delay;
  }

 private:
  bool initialized_ = false;
};

}  // namespace Tessel
