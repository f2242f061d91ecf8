#pragma once
// Recording aid: a screenshot every `tic` seconds, named folder + "A_Screenshot" + counter + ".png".
// The pictures come from the engine service `screenshotSink`, which a windowed application provides;
// without one no picture is taken (the counter still runs).
#include <string>

#include "engine/core/component.h"

namespace drone {

class screenshotSink {
 public:
  virtual ~screenshotSink() = default;
  // Saves the current frame at `supersize` times the screen resolution; false when it could not.
  virtual bool saveScreenshot(const std::string& path, int supersize) = 0;
};

class screen : public engine::ComponentBase<screen> {
 public:
  void Start() override;
  void Update() override;
  std::string nextPath() const { return folder + "A_Screenshot" + std::to_string(i) + ".png"; }

  float tic = 0.25f;
  float timer = 0;
  int i = 0;
  int supersize = 1;
  std::string folder;  // prefix of every picture's path, ending in '/' for a folder
};

}  // namespace drone
