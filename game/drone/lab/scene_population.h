#pragma once
// The genetic population living beside its manager in one scene: every individual is a copy of the
// template drone under the manager's object, and reports to the manager directly. This is how a run
// is drawn in a window; headless runs give each individual a world of its own (genetic_run.h).
#include <memory>

#include "engine/core/object.h"
#include "game/drone/lab/ga_manager.h"
#include "game/drone/lab/tuning_content.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace drone {

class scenePopulation final : public populationHost {
 public:
  scenePopulation(engine::GameObject& managerObject, engine::GameObject& droneTemplate,
                  engine::GameObject& routeTemplate);

  geneticBehaviour* place(engine::Vector3 position, geneticFather& father, std::uint32_t seed) override;
  engine::GameObject& routeTemplateFor(geneticBehaviour&) override { return *route_; }
  int aliveCount() override;
  void tellAliveToReport() override;

 private:
  engine::Ref<engine::GameObject> manager_;
  engine::Ref<engine::GameObject> template_;
  engine::Ref<engine::GameObject> route_;
};

struct geneticSceneSettings {
  std::string route = "circuit";
  geneticTemplate genes = geneticTemplate::standard();
  std::string resultsDirectory;
  std::string gainsFrom;
  float firstLifetime = 20;
  bool autoSave = true;
};

// Builds a genetic tuning scene in `engine`: the flight world, the route and drone templates and
// the manager (which starts its first generation when the scene starts and then runs a step each
// frame). Returns the manager.
GAmanager* BuildGeneticScene(engine::Engine& engine, const geneticSceneSettings& settings);

}  // namespace drone
