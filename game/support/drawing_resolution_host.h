#pragma once
// The window's drawing resolution for the frame-rate watcher: reads and sets the size frames are
// drawn at through the application host (the frame is scaled to the window when shown).
#include <memory>

#include "engine/core/component.h"
#include "game/support/drawing_resolution.h"
#include "game/support/frame_rate_watcher.h"

namespace engine {
class AppHost;
class Scene;
}  // namespace engine

namespace Tessel {

class HostDrawingResolution final : public IDrawingResolution {
 public:
  explicit HostDrawingResolution(engine::AppHost& host) : host_(host) {}
  int width() const override;
  int height() const override;
  void SetResolution(int width, int height, bool fullScreen) override;

 private:
  engine::AppHost& host_;
};

// Drives a frame-rate watcher over the host's drawing resolution: smoothing every frame, and one
// measurement of `measureFrames` frames once `warmUpFrames` frames have passed, which lowers the
// drawing resolution when the frames are too slow.
class FrameRateGuard final : public engine::ComponentBase<FrameRateGuard> {
 public:
  FrameRateGuard() = default;
  FrameRateGuard(const FrameRateGuard& o);

  int warmUpFrames = 60;
  int measureFrames = 120;

  // Must be called before the first frame; the host must outlive the component.
  void Bind(engine::AppHost& host);
  FrameRateWatcher* watcher() const { return watcher_.get(); }

  void Update() override;

 private:
  std::unique_ptr<HostDrawingResolution> resolution_;
  std::unique_ptr<FrameRateWatcher> watcher_;
  int frames_ = 0;
};

// A guard on an object of its own, bound to `host`.
FrameRateGuard* AddFrameRateGuard(engine::Scene& scene, engine::AppHost& host);

}  // namespace Tessel
