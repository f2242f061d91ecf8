/*
 * Runs the tuner inside a live scene. BuildTwiddleScene sets up the drone template, the circuits,
 * the manager object and a camera; from then on each frame's Update advances the tuner. An
 * experiment spawns its drones into this same scene, and their reports arrive through
 * setExperimentResult during later frames while the tuner waits.
 */
#include "game/drone/twiddle/twiddle_scene.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_stepper.h"
#include "game/drone/flight_scene.h"
#include "game/drone/lab/camera_behaviour.h"
#include "game/drone/lab/data_saver.h"
#include "game/drone/lab/tuning_content.h"
#include "game/drone/rotor.h"
#include "game/drone/twiddle/twiddle_behaviour.h"
#include "game/drone/twiddle/twiddle_run.h"

namespace drone {

using engine::Vector3;

// Copies the set-up but not the progress, so state, scores and trend start afresh. The manager is
// copied field by field because a whole copy would take over its lab pointer and launch
// experiments through the original object.
twiddleSceneManager::twiddleSceneManager(const twiddleSceneManager& o)
    : ComponentBase(o),
      twiddleLab(),
      originalIndividual(o.originalIndividual),
      experiments(o.experiments),
      results(o.results),
      hidebody(o.hidebody) {
  manager.startingTime = o.manager.startingTime;
  manager.maxExpTime = o.manager.maxExpTime;
  manager.step = o.manager.step;
  manager.myVals = o.manager.myVals;
  manager.potencialChanges = o.manager.potencialChanges;
  manager.PathFileToRead = o.manager.PathFileToRead;
  manager.folder = o.manager.folder;
  manager.readFile = o.manager.readFile;
  manager.autoSave = o.manager.autoSave;
}

void twiddleSceneManager::Start() { manager.Start(); }

void twiddleSceneManager::Update() { manager.Update(); }

void twiddleSceneManager::setExperimentResult(float fitness, bool naturalDeath) {
  manager.setExperimentResult(fitness, naturalDeath);
  // resObtained rises with the experiment's last report; the trend is then written at the
  // manager's next Update.
  if (manager.resObtained) manager.save = true;
}

void twiddleSceneManager::startExperiment(const std::vector<float>& p) {
  engine::Scene& scene = engine().scene();
  for (size_t k = 0; k < experiments.size(); ++k) {
    // Drone k starts 75 k m ahead of this object, so the third one stands 150 m away.
    const Vector3 at = transform()->position() + Vector3::forward() * (75.0f * static_cast<float>(k));
    engine::GameObject* drone = SpawnDrone(scene, *originalIndividual, at);
    drone->transform()->SetParent(transform(), true);
    auto* individual = drone->GetComponent<twiddleBehaviour>();
    // Set before activeDrone, because OnEnable passes hidebody on once and ignores later enables.
    individual->hidebody = hidebody;
    individual->setKeys(p, *experiments[k]);
    individual->father = this;
    activeDrone(*individual);
  }
}

std::optional<std::vector<std::vector<float>>> twiddleSceneManager::readTable(const std::string& name) {
  const std::optional<TwoRows> rows =
      !name.empty() && name.front() == '/' ? dataReader::readPath(name + ".csv") : dataReader::readFile(results, name);
  // On an empty result the manager logs a message and keeps its present values and steps.
  if (!rows) return std::nullopt;
  return std::vector<std::vector<float>>{(*rows)[0], (*rows)[1]};
}

void twiddleSceneManager::writeTable(const std::string& name, const std::vector<std::string>& attributes,
                                     const std::vector<std::vector<float>>& rows) {
  dataSaver saver(results, name, attributes);
  for (const std::vector<float>& row : rows) saver.addLine(row);
  saver.saveOnFile();
}

twiddleSceneManager* BuildTwiddleScene(engine::Engine& e, const twiddleSceneSettings& s) {
  SetUpFlightWorld(e);
  engine::Scene& scene = e.scene();
  engine::GameObject* tpl = BuildDroneTemplate(scene, Airframe{}, nullptr, nullptr);
  // The line drawer, polyline and rotor animation stay, unlike in the headless run's template,
  // since here the flight is watched.
  scene.Destroy(tpl->GetComponent<dronePilot>());
  scene.Destroy(tpl->GetComponent<flightTally>());
  scene.FlushDestroyed();
  tpl->AddComponent<twiddleBehaviour>()->set_enabled(false);

  engine::GameObject* managerObject = scene.CreateGameObject("twiddleManager");
  // startExperiment measures the drones' starting places from this point.
  managerObject->transform()->set_position({0, 7, 0});
  auto* m = managerObject->AddComponent<twiddleSceneManager>();
  m->originalIndividual = tpl;
  // An unknown route name is passed over here, whereas twiddleRun throws on one.
  for (const std::string& name : s.routes)
    if (const routeTemplate* r = findRouteTemplate(name)) m->experiments.push_back(BuildCircuitTemplate(scene, r->markers));
  m->results = ResultsFolder(s.resultsDirectory);
  m->hidebody = s.hidebody;
  m->manager.startingTime = s.startingTime;
  m->manager.maxExpTime = s.maxExpTime;
  m->manager.step = s.step;
  // Set even when a gains file is named: the file is read at the manager's first Update, and if
  // that fails, tuning starts from these defaults.
  twiddleRun::defaultStart(m->manager.myVals, m->manager.potencialChanges);
  m->manager.folder = "twiddle";
  m->manager.autoSave = true;
  if (!s.gainsFrom.empty()) {
    std::string name = s.gainsFrom;
    if (name.size() > 4 && name.ends_with(".csv")) name.resize(name.size() - 4);
    m->manager.PathFileToRead = name;
    m->manager.readFile = true;
  }
  // An orbit camera (keypad 4 and 6 turn it, 8 and 2 zoom) over the routes, 75 m apart along +z.
  engine::GameObject* centre = scene.CreateGameObject("Experiment centre");
  // Halfway along the row of routes: two routes start at z = 0 and 75, so the centre lies at 37.5;
  // three give 75.
  centre->transform()->set_position({20, 10, 37.5f * static_cast<float>(m->experiments.size() - 1)});
  engine::GameObject* camera = scene.CreateGameObject("Camera");
  auto* orbit = camera->AddComponent<cameraBehaviour>();
  orbit->followThis = centre;
  // From the -z side, so that the routes, one behind the other, fill the tall window.
  orbit->radius = 80;
  orbit->angle = -1.5708f;
  engine::AddPhysicsStepper(scene);
  return m;
}

}  // namespace drone
