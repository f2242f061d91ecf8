/*
 * Sets up a complete flight session and advances it on simulated time. The constructor creates the
 * engine, provides the key source, builds the world and the route templates, then configures one
 * drone template and copies it for the requested number of drones. Run then steps the engine frame
 * by frame. The order matters: the template must be finished before the copying starts.
 */
#include "game/drone/drone_flight.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_stepper.h"
#include "game/drone/key_state.h"
#include "game/drone/look_at.h"
#include "game/drone/rotor.h"

namespace drone {

namespace {
engine::EngineOptions EngineOptionsFor(const FlightSettings& s) {
  engine::EngineOptions o;
  o.dataPath = s.dataDir;
  o.seed = s.seed;
  o.seeded = s.seeded;
  return o;
}
}  // namespace

droneFlight::droneFlight(const FlightSettings& s) : engine_(std::make_unique<engine::Engine>(EngineOptionsFor(s))) {
  keysOwner_ = std::make_shared<HeldKeys>();
  keys_ = keysOwner_.get();
  engine_->Provide<KeyStateSource>(keysOwner_);
  // The key state moves on in the Render phase, after the frame's updates have read it.
  engine_->AddHook(engine::FramePhase::Render, [k = keys_] { k->NextFrame(); });
  SetUpFlightWorld(*engine_);

  engine::Scene& scene = engine_->scene();
  engine::GameObject* circuit = BuildCircuitTemplate(scene, defaultCircuitMarkers());
  engine::GameObject* point = BuildSinglePointTemplate(scene);
  engine::GameObject* tpl = BuildDroneTemplate(scene, s.airframe, circuit, point);
  tpl->GetComponent<dronePilot>()->startOnCircuit = s.circuit;
  for (rotor* r : tpl->GetComponentsInChildren<rotor>(true)) r->animationActivated = s.animateRotors;
  // This hook runs after the settings above, so it can override them for the drones about to be
  // copied.
  if (s.beforeSpawn) s.beforeSpawn(*tpl);
  for (int k = 0; k < s.drones; ++k) {
    // Rows of six along x, with further rows along z: at spacing 4, drone 7 stands 4 m along x and
    // 4 m along z from the start.
    const engine::Vector3 at = s.start + engine::Vector3{static_cast<float>(k % 6) * s.spacing, 0,
                                                         static_cast<float>(k / 6) * s.spacing};
    drones_.push_back(SpawnDrone(scene, *tpl, at));
  }

  // A camera that keeps the first drone in view from a few places around the circuit.
  engine::GameObject* cam = scene.CreateGameObject("Camera");
  auto* look = cam->AddComponent<lookAt>();
  look->target = drones_.empty() ? nullptr : drones_.front()->transform();
  const engine::Vector3 c = s.start;
  look->positions = {c + engine::Vector3{-12, 6, -14}, c + engine::Vector3{16, 25, -10},
                     c + engine::Vector3{52, 8, -8}, c + engine::Vector3{4, 3, -4}};
  // Physics steps after the drones' own fixed updates, in which the sensors read the body and the
  // controller sets the rotors' thrust for the step that follows.
  engine::AddPhysicsStepper(scene);
}

// Defined here because the header only forward-declares Engine, and unique_ptr needs the full type
// to delete it.
droneFlight::~droneFlight() = default;

void droneFlight::Run(double seconds, float frame) {
  const double end = simulated_ + seconds;
  // Whole frames are run, so the time may overshoot: 0.05 s in frames of 0.02 s takes three. The
  // small tolerance keeps rounding in the sum from adding another frame. The frame length must be
  // above zero for the loop to end.
  while (simulated_ < end - 1e-9) {
    engine_->Frame(frame);
    simulated_ += frame;
  }
}

// The index must be below droneCount(), otherwise at() throws.
flightTally& droneFlight::tally(int i) const { return *drone(i)->GetComponent<flightTally>(); }
dronePilot& droneFlight::pilot(int i) const { return *drone(i)->GetComponent<dronePilot>(); }

}  // namespace drone
