/*
 * Connects the frame-rate watcher to the application host. FrameRateGuard owns the host adapter
 * and the watcher built on it, and does nothing until Bind has created both.
 */
#include "game/support/drawing_resolution_host.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/platform/app_host.h"

namespace Tessel {

int HostDrawingResolution::width() const { return host_.renderWidth(); }
int HostDrawingResolution::height() const { return host_.renderHeight(); }
// The window stays as it is on desktop whether or not full screen is asked for.
void HostDrawingResolution::SetResolution(int width, int height, bool /*fullScreen*/) {
  host_.SetRenderResolution(width, height);
}

// The owned pointers cannot be copied, so a copy takes the two settings only and needs its own
// Bind.
FrameRateGuard::FrameRateGuard(const FrameRateGuard& o)
    : ComponentBase(o), warmUpFrames(o.warmUpFrames), measureFrames(o.measureFrames) {}

void FrameRateGuard::Bind(engine::AppHost& host) {
  resolution_ = std::make_unique<HostDrawingResolution>(host);
  watcher_ = std::make_unique<FrameRateWatcher>(*resolution_);
  frames_ = 0;
}

void FrameRateGuard::Update() {
  if (!watcher_) return;
  watcher_->Update(engine().time());
  // Testing for equality starts the measurement once, on update 60 by default. A count of 0 is
  // already passed on the first update, so it starts none.
  if (++frames_ == warmUpFrames) watcher_->PrepareSetResolution(measureFrames);
}

FrameRateGuard* AddFrameRateGuard(engine::Scene& scene, engine::AppHost& host) {
  engine::GameObject* go = scene.CreateGameObject("FrameRateGuard");
  auto* guard = go->AddComponent<FrameRateGuard>();
  guard->Bind(host);
  return guard;
}

}  // namespace Tessel
