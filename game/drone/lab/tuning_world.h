#pragma once
// One tuning individual in a physics world of its own: its own engine (clock, generator, scene),
// the ground, a route template and one drone carrying a genetic individual whose father is a relay
// in the same world. The relay notes, frame by frame, the individual's age and fitness, and keeps
// its report and life-record row, for the manager on another thread to collect.
//
// A world is made and destroyed on the manager's thread; its frames may run on any one thread.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vector3.h"
#include "game/drone/lab/ga_manager.h"
#include "game/drone/lab/genetic_behaviour.h"
#include "game/drone/lab/tuning_content.h"

namespace engine {
class Engine;
class GameObject;
class Scene;
}  // namespace engine

namespace drone {

// The relay father of an individual in its own world.
class individualRelay : public engine::ComponentBase<individualRelay, geneticFather> {
 public:
  struct frameNote {
    float age = 0;
    float fitness = 0;
  };

  int takeId() override { return manager ? manager->takeId() : OptimizationManager::takeId(); }
  float currentTimelimit() const override { return timelimit; }
  void storeDataAboutIndividualLife(geneticBehaviour* ge) override;
  void addDataToDs(std::span<const float> data) override;
  void lived(geneticBehaviour& ge) override;

  GAmanager* manager = nullptr;  // on another thread while frames run: read only at placement
  float timelimit = 0;
  std::vector<frameNote> notes;  // this chunk's frames, in order
  std::optional<geneticRecord> report;
  int reportNote = -1;           // index in notes of the frame that reported
  std::optional<std::array<float, 2>> lifeRow;
  bool individualGone = false;  // it left the scene at the end of its last noted frame
};

class tuningWorld {
 public:
  static constexpr float kFrame = 0.02f;  // one fixed step a frame

  tuningWorld(const routeTemplate& route, const geneticTemplate& genes, engine::Vector3 position,
              std::uint32_t seed, GAmanager& manager);
  // Clears the world of its individual (if it is still there) and places a new one, as a fresh
  // world would: its generator seeded with `seed`, its lifetime the manager's current one. Building
  // a physics world costs more than flying a short life, so worlds are used again.
  void rebirth(engine::Vector3 position, std::uint32_t seed);
  ~tuningWorld();
  tuningWorld(const tuningWorld&) = delete;
  tuningWorld& operator=(const tuningWorld&) = delete;

  // While the individual is in the scene.
  geneticBehaviour* individual() { return individual_.get(); }
  engine::GameObject& routeTemplateObject() { return *route_; }
  individualRelay& relay() { return *relay_; }
  // Flies up to `frames` frames, stopping after the frame in which the individual left the scene;
  // the relay's notes start afresh. Returns the frames flown.
  int fly(int frames);
  // The individual has left the scene (killed or reported).
  bool gone() const { return relay_->individualGone; }
  double secondsFlown() const { return seconds_; }
  engine::Engine& engine() { return *engine_; }

 private:
  std::unique_ptr<engine::Engine> engine_;
  engine::GameObject* route_ = nullptr;
  void spawn(engine::Vector3 position, std::uint32_t seed);

  GAmanager* manager_ = nullptr;
  engine::GameObject* template_ = nullptr;
  engine::Ref<geneticBehaviour> individual_;
  individualRelay* relay_ = nullptr;
  double seconds_ = 0;
};

// Builds the template drone of a tuning scene: the airframe with a disabled genetic individual and
// without the flight session's pilot, tally and debug spokes. In `scene`, inactive.
engine::GameObject* BuildTuningDroneTemplate(engine::Scene& scene, const geneticTemplate& genes, bool withDebugLines);

}  // namespace drone
