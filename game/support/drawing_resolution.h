#pragma once
// The window's drawing resolution as the frame-rate watcher sees it: the size the game is rendered
// at, which may be below the size of the screen it is shown on.

namespace Tessel {

class IDrawingResolution {
 public:
  virtual ~IDrawingResolution() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Renders at width × height from the next frame on, shown full screen when fullScreen.
  virtual void SetResolution(int width, int height, bool fullScreen) = 0;
};

}  // namespace Tessel
