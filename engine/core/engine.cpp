#include "engine/core/engine.h"

#include <chrono>
#include <stdexcept>

namespace engine {

namespace {
Engine* g_current = nullptr;  // the current engine; see engine.h
}

Engine::Engine(const EngineOptions& options) : previous_(g_current) {
  g_current = this;
  time_.set_fixedDeltaTime(options.fixedDeltaTime);
  time_.set_maximumDeltaTime(options.maximumDeltaTime);
  if (options.seeded)
    random_.Seed(options.seed);
  else
    random_.Seed(static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  if (!options.dataPath.empty()) storage_.set_dataPath(options.dataPath);
  scene_ = std::make_unique<Scene>(*this);
}

Engine::~Engine() {
  scene_->Clear();  // components may still reach the scene and services while they go
  scene_.reset();
  services_.clear();
  resources_ = Resources();
  if (g_current == this) g_current = previous_;
}

Engine& Engine::Current() {
  if (!g_current) throw std::logic_error("no engine is running");
  return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current; }

void Engine::AddHook(FramePhase phase, Hook hook) { hooks_.emplace_back(phase, std::move(hook)); }

void Engine::RunHooks(FramePhase phase) {
  for (auto& [p, h] : hooks_)
    if (p == phase) h();
}

void Engine::Frame(float unscaledDeltaTime) {
  time_.BeginFrame(unscaledDeltaTime);
  RunHooks(FramePhase::Events);
  while (time_.NextFixedStep()) scene_->RunFixedUpdate();
  time_.EndFixedSteps();
  scene_->RunUpdate();
  routines_.Step();
  scene_->RunLateUpdate();
  scene_->FlushDestroyed();
  RunHooks(FramePhase::Render);
}

}  // namespace engine
