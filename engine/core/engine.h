#pragma once
// The platform's hub: clock, scene, routine runner, shared random generator, storage and the
// services that other engine modules provide (physics world, renderer, audio, ...).
//
// One Engine is current at a time (the most recently constructed one still alive); code that has
// no object at hand, such as a wait routine reading the frame time, reaches it through Current().
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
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

struct EngineOptions {
  std::string dataPath;         // private storage folder; empty = current folder
  std::uint32_t seed = 0;
  bool seeded = false;          // false: seed from the clock
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
};

class Engine {
 public:
  explicit Engine(const EngineOptions& options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* CurrentOrNull();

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

  using Hook = std::function<void()>;
  void AddHook(FramePhase phase, Hook hook);

  // One frame of the loop: events, as many fixed steps as scaled time asks for, starts, updates,
  // the routine runner, late updates, end-of-frame destruction, drawing.
  void Frame(float unscaledDeltaTime);

  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  void RunHooks(FramePhase phase);

  Engine* previous_;
  Time time_;
  Random random_;
  Storage storage_;
  Resources resources_;
  RoutineRunner routines_;
  std::unique_ptr<Scene> scene_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
  std::vector<std::pair<FramePhase, Hook>> hooks_;
  bool quitRequested_ = false;
};

}  // namespace engine
