#include "engine/core/engine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/core/routine.h"

namespace engine {

namespace detail {

// A thread's chain of engines and scopes. When the thread ends, whatever is still on it is let go,
// so an engine that outlives the thread it was made on never touches that thread's dead chain.
struct EngineChain {
  EngineLink* newest = nullptr;
  ~EngineChain() {
    for (EngineLink* l = newest; l; l = l->older) l->chain = nullptr;
    newest = nullptr;
  }
};

}  // namespace detail

namespace {

thread_local detail::EngineChain t_chain;

// Routines running at once in the busiest moments of play, with room to spare: their holders come
// from blocks kept ahead, so a new peak does not reach the allocator mid-level.
constexpr std::size_t kReservedRoutineHolders = 256;

[[noreturn]] void Fatal(const char* message) {
  std::fprintf(stderr, "tidefire: fatal: %s\n", message);
  std::fflush(stderr);
  std::abort();
}

void Push(detail::EngineLink& link, Engine& engine) {
  link.engine = &engine;
  link.chain = &t_chain;
  link.older = t_chain.newest;
  link.newer = nullptr;
  if (t_chain.newest) t_chain.newest->newer = &link;
  t_chain.newest = &link;
}

// Takes `link` off its chain wherever it sits in it.
void Unlink(detail::EngineLink& link, const char* wrongThread) {
  if (!link.chain) return;  // its thread has ended
  if (link.chain != &t_chain) Fatal(wrongThread);
  if (link.newer)
    link.newer->older = link.older;
  else
    t_chain.newest = link.older;
  if (link.older) link.older->newer = link.newer;
  link = detail::EngineLink{};
}

}  // namespace

Engine::Scope::Scope(Engine& engine) { Push(link_, engine); }

Engine::Scope::~Scope() { Unlink(link_, "an engine scope was closed on another thread than the one that opened it"); }

Engine::Engine(const EngineOptions& options) {
  time_.set_fixedDeltaTime(options.fixedDeltaTime);
  time_.set_maximumDeltaTime(options.maximumDeltaTime);
  if (options.seeded)
    random_.Seed(options.seed);
  else
    random_.Seed(static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  if (!options.dataPath.empty()) storage_.set_dataPath(options.dataPath);
  simulatedClock_ = options.simulatedClock;
  scene_ = std::make_unique<Scene>(*this);
  detail::ReserveRoutineHolders(kReservedRoutineHolders);
  Push(madeOn_, *this);  // last: a constructor that throws leaves nothing behind on the chain
}

Engine::~Engine() {
  Unlink(madeOn_, "an engine was destroyed on another thread than the one that made it");
  {
    // Components may still reach the scene and services while they go, and code without an object
    // at hand finds this engine current while it tears down.
    Scope tearingDown(*this);
    scene_->Clear();
    scene_.reset();
    services_.clear();
    resources_ = Resources();
  }
  for (const detail::EngineLink* l = t_chain.newest; l; l = l->older)
    if (l->engine == this) Fatal("an engine was destroyed while a scope still made it current");
}

Engine& Engine::Current() {
  if (!t_chain.newest)
    Fatal("code asked for the current engine on a thread that has none; pass the engine (or the "
          "service it needs) in, or run it inside the engine's frame or an Engine::Scope");
  return *t_chain.newest->engine;
}

Engine* Engine::CurrentOrNull() { return t_chain.newest ? t_chain.newest->engine : nullptr; }

void Engine::AddHook(FramePhase phase, Hook hook) { hooks_.emplace_back(phase, std::move(hook)); }

void Engine::RunHooks(FramePhase phase) {
  for (auto& [p, h] : hooks_)
    if (p == phase) h();
}

void Engine::Frame(float unscaledDeltaTime) {
  Scope running(*this);
  time_.BeginFrame(unscaledDeltaTime);
  RunHooks(FramePhase::Events);
  if (!time_.paused()) {
    while (time_.NextFixedStep()) scene_->RunFixedUpdate();
    time_.EndFixedSteps();
    scene_->RunUpdate();
    routines_.Step();
    scene_->RunLateUpdate();
    scene_->FlushDestroyed();
  }
  RunHooks(FramePhase::Render);
}

}  // namespace engine
