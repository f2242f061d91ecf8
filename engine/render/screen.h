#pragma once
// The screen as drawing sees it: the window's size in pixels and the drawing resolution, which
// follows the window unless a smaller one is set (dynamic resolution). Screen coordinates are
// pixels of the drawing resolution with the origin at the bottom-left corner.
//
// One per engine: Screen::Of(engine) finds it or installs a 540 × 960 one.
namespace engine {

class Engine;

class Screen {
 public:
  Screen() = default;
  Screen(int width, int height) : windowWidth_(width), windowHeight_(height) {}

  static Screen& Of(Engine& engine);

  // Drawing resolution.
  int width() const { return fixed_ ? width_ : windowWidth_; }
  int height() const { return fixed_ ? height_ : windowHeight_; }
  // The window's drawable area in pixels (high pixel density included).
  int windowWidth() const { return windowWidth_; }
  int windowHeight() const { return windowHeight_; }
  float dpi() const { return dpi_; }
  bool fullScreen() const { return fullScreen_; }

  // Sets the drawing resolution; the frame is scaled to the window when shown. Setting the
  // window's own size makes the resolution follow the window again.
  void SetResolution(int width, int height, bool fullScreen = true);

  // Called by the platform layer when the window is created or resized.
  void SetWindowSize(int width, int height, float dpi = 96.0f);

 private:
  int windowWidth_ = 540;
  int windowHeight_ = 960;
  int width_ = 540;
  int height_ = 960;
  float dpi_ = 96.0f;
  bool fixed_ = false;
  bool fullScreen_ = true;
};

}  // namespace engine
