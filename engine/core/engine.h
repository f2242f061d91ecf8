#pragma once
// The platform's hub: clock, scene, routine runner, shared random generator, storage and the
// services that other engine modules provide (physics world, renderer, audio, ...).
//
// Code reaches the engine it runs in through what it holds: a component's engine(), a scene's
// engine(), or an Engine& / service passed in. Only code that honestly has nothing at hand, such as
// a wait object of a routine reading the clock, asks Current(): each thread has its own current
// engine, so engines on different threads never see each other.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/routine_runner.h"
#include "engine/core/scene.h"
#include "engine/core/storage.h"
#include "engine/core/time.h"

namespace engine {

enum class FramePhase {
  Events,  // start of a frame: platform events and input
  Render,  // end of a frame: drawing
};

class Engine;

namespace detail {
struct EngineChain;
// One entry of a thread's chain of current engines: one per live engine made on the thread and one
// per live Scope, newest last.
struct EngineLink {
  Engine* engine = nullptr;
  EngineChain* chain = nullptr;  // the chain it is on; nullptr once off it
  EngineLink* older = nullptr;
  EngineLink* newer = nullptr;
};
}  // namespace detail

struct EngineOptions {
  std::string dataPath;         // private storage folder; empty = current folder
  std::uint32_t seed = 0;
  bool seeded = false;          // false: seed from the clock
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  // Frames advance by a fixed time as fast as the machine runs (headless). Background work that
  // hands results back to the main thread then finishes by the next frame, whatever the machine's
  // load, so that a seeded run repeats exactly.
  bool simulatedClock = false;
};

class Engine {
 public:
  explicit Engine(const EngineOptions& options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The calling thread's current engine: the newest of its live Scopes and of the engines made on
  // it and still alive. A frame, the first part of a routine a component starts and an engine's
  // tear-down each run in a Scope of their engine. An engine leaves its thread's chain when it is
  // destroyed, in whatever order engines go, so this never names a destroyed engine, nor one of
  // another thread. Current() ends the process with a message when the thread has none;
  // CurrentOrNull() returns nullptr then.
  //
  // An engine is destroyed on the thread that made it, or after that thread has ended (elsewhere
  // ends the process with a message); it may run its frames on any one thread at a time.
  static Engine& Current();
  static Engine* CurrentOrNull();

  // Makes `engine` the calling thread's current engine while it lives. Scopes nest; each must be
  // destroyed on the thread that made it, before its engine.
  class Scope {
   public:
    explicit Scope(Engine& engine);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    detail::EngineLink link_;
  };

  Time& time() { return time_; }
  Scene& scene() { return *scene_; }
  RoutineRunner& routines() { return routines_; }
  Random& random() { return random_; }
  Storage& storage() { return storage_; }
  Resources& resources() { return resources_; }

  // Services provided by other modules, one per type.
  template <class T>
  void Provide(std::shared_ptr<T> service) {
    services_[std::type_index(typeid(T))] = std::static_pointer_cast<void>(std::move(service));
  }
  template <class T>
  T* Get() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  // The service of type T, made from `args` and provided the first time it is asked for.
  template <class T, class... Args>
  T& GetOrMake(Args&&... args) {
    if (T* service = Get<T>()) return *service;
    auto made = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *made;
    Provide<T>(std::move(made));
    return ref;
  }

  using Hook = std::function<void()>;
  void AddHook(FramePhase phase, Hook hook);

  // One frame of the loop: events, as many fixed steps as scaled time asks for, starts, updates,
  // the routine runner, late updates, end-of-frame destruction, drawing. A paused frame (see
  // Time::paused) runs only the Events and Render hooks: input, the screen's pointer events and
  // drawing go on, while no fixed step, component callback, routine or destruction runs and no
  // clock moves.
  void Frame(float unscaledDeltaTime);

  // The one pause of the game (kept by the clock, which every time-based piece reads). Asked for
  // now, it holds from the start of the next frame until it is lifted.
  bool paused() const { return time_.paused(); }
  void SetPaused(bool on) { time_.set_paused(on); }

  bool simulatedClock() const { return simulatedClock_; }

  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  void RunHooks(FramePhase phase);

  detail::EngineLink madeOn_;  // this engine's place in the chain of the thread that made it
  Time time_;
  Random random_;
  Storage storage_;
  Resources resources_;
  RoutineRunner routines_;
  std::unique_ptr<Scene> scene_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
  std::vector<std::pair<FramePhase, Hook>> hooks_;
  bool quitRequested_ = false;
  bool simulatedClock_ = false;
};

}  // namespace engine
