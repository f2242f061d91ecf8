/*
 * Clamps the sizes it is given to at least 1 × 1 and decides whether the drawing resolution is
 * fixed or follows the window.
 */
#include "engine/render/screen.h"

#include <memory>

#include "engine/core/engine.h"

namespace engine {

Screen& Screen::Of(Engine& engine) { return engine.GetOrMake<Screen>(); }

void Screen::SetResolution(int width, int height, bool fullScreen) {
  width_ = width < 1 ? 1 : width;
  height_ = height < 1 ? 1 : height;
  fullScreen_ = fullScreen;
  fixed_ = !(width_ == windowWidth_ && height_ == windowHeight_);
}

void Screen::SetWindowSize(int width, int height, float dpi) {
  windowWidth_ = width < 1 ? 1 : width;
  windowHeight_ = height < 1 ? 1 : height;
  dpi_ = dpi;
  // A window resized to the fixed resolution releases it, so later resizes are followed again.
  if (fixed_ && width_ == windowWidth_ && height_ == windowHeight_) fixed_ = false;
}

}  // namespace engine
