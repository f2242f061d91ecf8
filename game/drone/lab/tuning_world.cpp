/*
 * Runs one individual in a private engine and records its life in a relay. The constructor builds
 * the world, templates and relay once; spawn() then resets the relay and places a drone, and
 * rebirth() clears the old drone away before calling spawn() again. While fly() steps the engine,
 * the individual's calls to its father land in the relay, which stores them for the manager to
 * collect. Notes last for one call of fly(), while the report and life row stay until the next
 * spawn().
 */
#include "game/drone/lab/tuning_world.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_stepper.h"
#include "game/drone/flight_scene.h"
#include "game/drone/line_drawer.h"
#include "game/drone/polyline.h"
#include "game/drone/rotor.h"

namespace drone {

// Comes before lived() in the reporting frame: with 7 notes stored it saves index 7, the slot
// lived() fills next.
void individualRelay::storeDataAboutIndividualLife(geneticBehaviour* ge) {
  if (!ge) return;
  report = RecordOfLife(*ge);
  reportNote = static_cast<int>(notes.size());  // the note this frame is about to add
}

void individualRelay::addDataToDs(std::span<const float> data) {
  // Rows of fewer than two values are ignored, and from longer ones the first two are kept.
  if (data.size() >= 2) lifeRow = std::array<float, 2>{data[0], data[1]};
}

void individualRelay::lived(geneticBehaviour& ge) {
  notes.push_back({ge.getAge(), ge.fitness()});
  if (ge.isDead()) individualGone = true;
}

engine::GameObject* BuildTuningDroneTemplate(engine::Scene& scene, const geneticTemplate& genes, bool withDebugLines) {
  engine::GameObject* tpl = BuildDroneTemplate(scene, Airframe{}, nullptr, nullptr);
  scene.Destroy(tpl->GetComponent<dronePilot>());
  scene.Destroy(tpl->GetComponent<flightTally>());
  if (!withDebugLines) {
    scene.Destroy(tpl->GetComponent<lineDrawer>());
    scene.Destroy(tpl->GetComponent<polyline>());
  }
  // Carries out the removals now, so that later copies of the template lack these components.
  scene.FlushDestroyed();
  for (rotor* r : tpl->GetComponentsInChildren<rotor>(true)) r->animationActivated = withDebugLines;
  auto* ge = tpl->AddComponent<geneticBehaviour>();
  ge->set_enabled(false);
  ge->valsAlphas = genes.valsAlphas;
  ge->myVals = genes.myVals;
  ge->fixedValues = genes.fixedValues;
  ge->hidebody = genes.hidebody;
  return tpl;
}

namespace {
engine::EngineOptions WorldOptions(std::uint32_t seed) {
  engine::EngineOptions o;
  o.seeded = true;
  o.seed = seed;
  o.fixedDeltaTime = tuningWorld::kFrame;
  o.simulatedClock = true;
  return o;
}
}  // namespace

tuningWorld::tuningWorld(const routeTemplate& route, const geneticTemplate& genes, engine::Vector3 position,
                         std::uint32_t seed, GAmanager& manager)
    : engine_(std::make_unique<engine::Engine>(WorldOptions(seed))), manager_(&manager) {
  SetUpFlightWorld(*engine_);
  engine::Scene& scene = engine_->scene();
  route_ = BuildCircuitTemplate(scene, route.markers);
  template_ = BuildTuningDroneTemplate(scene, genes, false);
  relay_ = scene.CreateGameObject("GAmanager")->AddComponent<individualRelay>();
  relay_->manager = &manager;
  // Room for 4096 frames, 81.92 s of flight at 0.02 s each, before the vector has to grow.
  relay_->notes.reserve(4096);
  // Needs the template and the relay, so both are made above.
  spawn(position, seed);
  engine::AddPhysicsStepper(scene);
}

void tuningWorld::spawn(engine::Vector3 position, std::uint32_t seed) {
  // Seeding again makes the random sequence depend on this seed and not on earlier lives in the
  // world.
  engine_->random().Seed(seed);
  // Copied here so that the relay can answer currentTimelimit() during frames without reading the
  // manager.
  relay_->timelimit = manager_->settings.timelimit;
  relay_->notes.clear();
  relay_->report.reset();
  relay_->reportNote = -1;
  relay_->lifeRow.reset();
  relay_->individualGone = false;
  engine::GameObject* drone = SpawnDrone(engine_->scene(), *template_, position);
  individual_ = drone->GetComponent<geneticBehaviour>();
  individual_->father = relay_;
}

void tuningWorld::rebirth(engine::Vector3 position, std::uint32_t seed) {
  engine::Scene& scene = engine_->scene();
  if (geneticBehaviour* old = individual_.get()) old->removeFromScene();
  // Removing a drone removes its route copy and, one round later, the target its follower owns.
  scene.FlushDestroyed();
  scene.FlushDestroyed();
  spawn(position, seed);
}

// Defaulted here because unique_ptr needs the complete Engine type to delete it, and the header
// merely declares that type.
tuningWorld::~tuningWorld() = default;

// Once the individual is gone the loop does not start, so a further call returns 0 and leaves the
// notes empty.
int tuningWorld::fly(int frames) {
  relay_->notes.clear();
  relay_->reportNote = -1;
  int flown = 0;
  while (flown < frames && !relay_->individualGone) {
    engine_->Frame(kFrame);
    seconds_ += kFrame;
    ++flown;
  }
  return flown;
}

}  // namespace drone
