/*
 * Keeps a genetic population in the manager's own scene and builds the scene it flies in.
 * BuildGeneticScene makes the templates, then the manager, then the scenePopulation that ties them
 * together and that the manager reaches through its host pointer. place() puts each drone directly
 * under the manager's object, and the counting and reporting walks depend on this, since they look
 * at direct children alone. No separate list of drones is held.
 */
#include "game/drone/lab/scene_population.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/physics_stepper.h"
#include "game/drone/flight_scene.h"
#include "game/drone/lab/camera_behaviour.h"
#include "game/drone/lab/tuning_world.h"

namespace drone {

scenePopulation::scenePopulation(engine::GameObject& managerObject, engine::GameObject& droneTemplate,
                                 engine::GameObject& routeTemplate)
    : manager_(&managerObject), template_(&droneTemplate), route_(&routeTemplate) {}

// Returns nullptr when the manager's object or the template is gone, or when the copy carries no
// geneticBehaviour. The seed is ignored here.
geneticBehaviour* scenePopulation::place(engine::Vector3 position, geneticFather& father, std::uint32_t) {
  engine::GameObject* parent = manager_.get();
  engine::GameObject* tpl = template_.get();
  if (!parent || !tpl) return nullptr;
  engine::Scene& scene = *parent->scene();
  // Drones face the pole when turned 45 degrees about up (their flight frame's forward).
  engine::GameObject* d = scene.Instantiate(*tpl, position, engine::Quaternion::AngleAxis(45, engine::Vector3::up()),
                                            parent->transform());
  // The template is kept inactive, so its copy has to be switched on.
  d->SetActive(true);
  auto* ge = d->GetComponent<geneticBehaviour>();
  if (ge) ge->father = &father;
  return ge;
}

int scenePopulation::aliveCount() {
  int n = 0;
  if (engine::GameObject* m = manager_.get())
    for (engine::Transform* c : m->transform()->children())
      if (auto* ge = c->gameObject()->GetComponent<geneticBehaviour>(); ge && !ge->isDead()) ++n;
  return n;
}

// Raises a flag on the living individuals and returns; nothing is sent from within this call.
void scenePopulation::tellAliveToReport() {
  if (engine::GameObject* m = manager_.get())
    for (engine::Transform* c : m->transform()->children())
      if (auto* ge = c->gameObject()->GetComponent<geneticBehaviour>(); ge && !ge->isDead())
        ge->fatherSayIHaveToSendMyData = true;
}

GAmanager* BuildGeneticScene(engine::Engine& e, const geneticSceneSettings& s) {
  SetUpFlightWorld(e);
  engine::Scene& scene = e.scene();
  const routeTemplate* route = findRouteTemplate(s.route);
  // An unknown route name falls back to the first template, "circuit", instead of failing.
  if (!route) route = &routeTemplates().front();
  engine::GameObject* circuit = BuildCircuitTemplate(scene, route->markers);
  engine::GameObject* tpl = BuildTuningDroneTemplate(scene, s.genes, true);
  engine::GameObject* managerObject = scene.CreateGameObject("GAmanager");
  auto* m = managerObject->AddComponent<GAmanager>();
  m->hostOwner = std::make_shared<scenePopulation>(*managerObject, *tpl, *circuit);
  // host is a plain pointer to the object hostOwner keeps alive, so the two must be replaced
  // together.
  m->host = m->hostOwner.get();
  m->results = ResultsFolder(s.resultsDirectory);
  m->valsAlphas = s.genes.valsAlphas;
  m->settings.timelimit = s.firstLifetime;
  m->folder = "genetic";
  m->autoSave = s.autoSave;
  m->saveAfterEachGeneration = true;
  // An empty gainsFrom leaves the manager's own readFile setting as it was.
  if (!s.gainsFrom.empty()) {
    m->readFile = true;
    m->exactPathToRead = s.gainsFrom;
  }
  // An orbit camera (keypad 4 and 6 turn it, 8 and 2 zoom) over the middle of the population's grid.
  engine::GameObject* centre = scene.CreateGameObject("Population centre");
  centre->transform()->set_position(m->nextPosition + engine::Vector3{10, 4, -12.5f});
  engine::GameObject* camera = scene.CreateGameObject("Camera");
  auto* orbit = camera->AddComponent<cameraBehaviour>();
  orbit->followThis = centre;
  orbit->radius = 30;
  orbit->angle = -2.2f;
  engine::AddPhysicsStepper(scene);
  return m;
}

}  // namespace drone
