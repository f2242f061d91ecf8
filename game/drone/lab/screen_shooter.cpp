/*
 * Counts timer down by the frame time and, once it reaches zero or less, asks the sink for a
 * picture.
 */
#include "game/drone/lab/screen_shooter.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace drone {

void screen::Start() { timer = tic; }

void screen::Update() {
  if (timer <= 0) {
    if (screenshotSink* sink = engine().Get<screenshotSink>()) {
      const std::string path = nextPath();
      if (!sink->saveScreenshot(path, supersize)) engine::Log::Warning("[screen] cannot save {}", path);
    }
    ++i;
    // Adding keeps the overshoot: -0.01 becomes 0.24, not 0.25.
    timer += tic;
  } else {
    timer -= engine().time().deltaTime();
  }
}

}  // namespace drone
