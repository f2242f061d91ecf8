#pragma once
// The twiddle tuner living in one scene with its drones: the manager is a component, each experiment's
// drones are copies of the template drone flying beside it (75 m apart along +z, one per route
// template) and report to it directly. This is how a run is drawn in a window, in real time; headless
// runs give each drone a world of its own (twiddle_run.h).
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/drone/lab/optimization.h"
#include "game/drone/lab/results_folder.h"
#include "game/drone/twiddle/twiddle_manager.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace drone {

class twiddleSceneManager : public engine::ComponentBase<twiddleSceneManager, OptimizationManager>, public twiddleLab {
 public:
  twiddleSceneManager() = default;
  // A copy keeps the settings; its machine starts afresh.
  twiddleSceneManager(const twiddleSceneManager& o);

  void Start() override;
  void Update() override;
  void setExperimentResult(float fitness, bool naturalDeath) override;

  // twiddleLab
  void startExperiment(const std::vector<float>& p) override;
  int routeTemplates() const override { return static_cast<int>(experiments.size()); }
  std::optional<std::vector<std::vector<float>>> readTable(const std::string& name) override;
  void writeTable(const std::string& name, const std::vector<std::string>& attributes,
                  const std::vector<std::vector<float>>& rows) override;

  twiddleManager manager{*this};
  engine::Ref<engine::GameObject> originalIndividual;          // with a disabled twiddleBehaviour
  std::vector<engine::Ref<engine::GameObject>> experiments;    // the route templates
  ResultsFolder results{"."};
  bool hidebody = false;
};

struct twiddleSceneSettings {
  std::vector<std::string> routes = {"circuit", "sharp"};
  std::string resultsDirectory;
  std::string gainsFrom;  // a table file: first row p, second row dp
  float startingTime = 20, maxExpTime = 60, step = 0.25f;
  bool hidebody = false;
};

// Builds a twiddle tuning scene in `engine`: the flight world, the route and drone templates, the
// manager and a camera. Returns the manager.
twiddleSceneManager* BuildTwiddleScene(engine::Engine& engine, const twiddleSceneSettings& settings);

}  // namespace drone
