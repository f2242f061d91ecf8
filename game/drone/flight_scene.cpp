/*
 * Builds the parts of a flight (ground, circuit, target point and drone) and then steers and
 * measures the flight while it runs. Templates are built inactive; SpawnDrone places a copy of the
 * drone's and activates it, so settings belong on the template before that call. In the air,
 * dronePilot changes between following the circuit and holding a point when Space is pressed.
 * flightTally reads the progress tracker on its own drone and adds up how far the drone strays
 * from the route and how much of the route it covers.
 */
#include "game/drone/flight_scene.h"

#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/drone/drone_movement_controller.h"
#include "game/drone/key_state.h"
#include "game/drone/line_drawer.h"
#include "game/drone/model_part.h"
#include "game/drone/polyline.h"
#include "game/drone/rotor.h"
#include "game/drone/sensors.h"
#include "game/drone/single_point.h"
#include "game/drone/waypoint_circuit.h"
#include "game/drone/waypoint_progress_tracker.h"

namespace drone {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;

namespace {

// Positions are local to the circuit object. Their heights run from -3 to 4 m, so a circuit left
// at height 0 would have markers below the ground's top face.
constexpr Vector3 kDefaultCircuit[] = {
    {0, 0, 0},     {12, 1, 8},     {26, 3, 10},   {38, 4, 2},   {40, 2, -12},
    {30, -1, -24}, {16, -3, -28},  {2, -2, -22},  {-8, -1, -12},
};

GameObject* Part(engine::Scene& scene, const char* name, engine::Transform* parent, Vector3 localPosition,
                 modelPart::Shape shape, Vector3 size, Vector4 colour) {
  GameObject* o = scene.CreateGameObject(name, parent);
  o->transform()->set_localPosition(localPosition);
  auto* m = o->AddComponent<modelPart>();
  m->shape = shape;
  m->size = size;
  m->colour = colour;
  return o;
}

}  // namespace

std::span<const Vector3> defaultCircuitMarkers() { return kDefaultCircuit; }

void SetUpFlightWorld(engine::Engine& e) {
  // A physics world provided earlier is kept. The ground below is 1 m thick and centred at -0.5 m,
  // which puts its top face at height 0.
  if (!e.Get<engine::PhysicsWorld>()) e.Provide(std::make_shared<engine::PhysicsWorld>());
  GameObject* ground = Part(e.scene(), "Ground", nullptr, {0, -0.5f, 0}, modelPart::Shape::Box, {400, 1, 400},
                            {0.35f, 0.6f, 0.4f, 1});
  ground->AddComponent<engine::BoxCollider>()->set_size({400, 1, 400});
}

GameObject* BuildCircuitTemplate(engine::Scene& scene, std::span<const Vector3> markers) {
  GameObject* circuit = scene.CreateGameObject("Circuit");
  circuit->SetActive(false);
  GameObject* marker = Part(scene, "Waypoint marker", circuit->transform(), {}, modelPart::Shape::Sphere,
                            {0.4f, 0.4f, 0.4f}, {1, 0.8f, 0.1f, 1});
  // The marker template lives outside the circuit, or it would count as a marker.
  marker->transform()->SetParent(nullptr, false);
  marker->SetActive(false);
  circuit->AddComponent<polyline>();
  auto* c = circuit->AddComponent<WaypointCircuit>();
  c->waypointCircuitSinglePoint = marker;
  int k = 0;
  for (Vector3 p : markers) {
    GameObject* m = scene.Instantiate(*marker, circuit->transform());
    m->set_name("Waypoint " + WaypointCircuit::toStringOfXdigits(k++));
    m->SetActive(true);
    m->transform()->set_localPosition(p);
  }
  // Markers are numbered from 0, so k ends as the first free number: 9 after the default circuit.
  c->actualChildrenIndx = k;
  return circuit;
}

GameObject* BuildSinglePointTemplate(engine::Scene& scene) {
  GameObject* point = Part(scene, "Single point", nullptr, {}, modelPart::Shape::Sphere, {0.5f, 0.5f, 0.5f},
                           {1, 0.2f, 0.2f, 1});
  point->SetActive(false);
  GameObject* view = Part(scene, "View point", point->transform(), {}, modelPart::Shape::Sphere,
                          {0.25f, 0.25f, 0.25f}, {0.2f, 0.4f, 1, 1});
  auto* sp = point->AddComponent<singlePoint>();
  sp->viewPoint = view;
  sp->angle = 1.5707963f;  // look along +z, where a spawned drone faces
  return point;
}

// The circuit may be null for a drone whose pilot is disabled before the spawn, as mazeExploration
// does.
GameObject* BuildDroneTemplate(engine::Scene& scene, const Airframe& a, GameObject* circuit, GameObject* point) {
  GameObject* d = scene.CreateGameObject("Drone");
  d->SetActive(false);
  d->set_tag("Player");
  engine::Transform* t = d->transform();

  // Visible model: the body's long axis points along the flight frame's forward, 45 degrees off the
  // body's own forward; the arms run along the body's axes to the rotors.
  GameObject* body = Part(scene, "Body", t, {}, modelPart::Shape::Box, {0.22f, 0.1f, 0.34f}, {0.15f, 0.15f, 0.18f, 1});
  body->transform()->set_localRotation(Quaternion::AngleAxis(-45, Vector3::up()));
  Part(scene, "Arm", t, {}, modelPart::Shape::Box, {2 * a.armLength, 0.03f, 0.04f}, {0.5f, 0.5f, 0.55f, 1});
  Part(scene, "Arm", t, {}, modelPart::Shape::Box, {0.04f, 0.03f, 2 * a.armLength}, {0.5f, 0.5f, 0.55f, 1});

  auto* rb = d->AddComponent<engine::Rigidbody>();
  auto* box = d->AddComponent<engine::BoxCollider>();
  // One flat box reaching to the arm tips stands for the whole drone in collisions; the body, arms
  // and rotors are looks without colliders of their own.
  box->set_size({2 * a.armLength, 0.1f, 2 * a.armLength});
  rb->set_mass(a.mass);
  rb->set_centerOfMass({0, 0, 0});
  rb->set_inertiaTensor(a.inertia);
  rb->set_drag(a.drag);
  rb->set_angularDrag(a.angularDrag);

  d->AddComponent<polyline>();
  d->AddComponent<lineDrawer>();
  d->AddComponent<Gyro>();
  d->AddComponent<Accelerometer>();
  d->AddComponent<Barometer>();
  d->AddComponent<GPS>();
  d->AddComponent<Magnetometer>();
  auto* c = d->AddComponent<droneMovementController>();

  // Rotors on the body's axes, thrust (their forward) along the body's up. V1 and O1 are the front
  // pair (front right and front left in the flight frame), V2 and O2 the rear pair; the V pair spins
  // clockwise, the O pair counterclockwise.
  struct Place {
    const char* name;
    Vector3 at;
    bool ccw;
    Vector4 colour;
  };
  const float r = a.armLength;
  const Place places[] = {
      {"Rotor V1", {0, 0, r}, false, {0.9f, 0.3f, 0.2f, 1}},
      {"Rotor V2", {0, 0, -r}, false, {0.3f, 0.3f, 0.9f, 1}},
      {"Rotor O1", {-r, 0, 0}, true, {0.9f, 0.3f, 0.2f, 1}},
      {"Rotor O2", {r, 0, 0}, true, {0.3f, 0.3f, 0.9f, 1}},
  };
  rotor* rotors[4] = {};
  for (int k = 0; k < 4; ++k) {
    const Place& p = places[k];
    // The rotor is drawn as its blade, a long thin box across its spin axis, so the spin shows.
    GameObject* ro = Part(scene, p.name, t, p.at, modelPart::Shape::Box, {0.26f, 0.03f, 0.01f}, p.colour);
    // Turning -90 degrees about x points the rotor's forward up and lays the blade flat, with its
    // 0.01 m side upright.
    ro->transform()->set_localRotation(Quaternion::AngleAxis(-90, Vector3::right()));
    rotors[k] = ro->AddComponent<rotor>();
    rotors[k]->counterclockwise = p.ccw;
  }
  // The indices follow the order of places, so a reordering there must be repeated here, or the
  // controller gets the wrong rotors.
  c->helixV1 = rotors[0];
  c->helixV2 = rotors[1];
  c->helixO1 = rotors[2];
  c->helixO2 = rotors[3];

  GameObject* target = Part(scene, "Target", t, {}, modelPart::Shape::Sphere, {0.3f, 0.3f, 0.3f}, {0.2f, 1, 0.3f, 1});
  auto* tracker = d->AddComponent<WaypointProgressTracker>();
  tracker->target = target;
  c->target = target;

  auto* pilot = d->AddComponent<dronePilot>();
  pilot->baseWaypointCircuit = circuit;
  pilot->singlePointObject = point;
  d->AddComponent<flightTally>();
  return d;
}

GameObject* SpawnDrone(engine::Scene& scene, const GameObject& droneTemplate, Vector3 position) {
  // The 45 degree yaw cancels the -45 degrees between body and flight frame, so the drone faces +z
  // in flight. Activation comes after placing, because Start methods such as the explorer's read
  // the position they begin at.
  GameObject* d = scene.Instantiate(droneTemplate, position, Quaternion::AngleAxis(45, Vector3::up()));
  d->SetActive(true);
  return d;
}

// ---- dronePilot ----

void dronePilot::Start() {
  if (startOnCircuit)
    flyCircuit();
  else
    holdPoint();
}

void dronePilot::flyCircuit() {
  switchToCircuit();
  onCircuit_ = true;
}

void dronePilot::holdPoint() {
  switchToSinglePoint();
  lockSinglePoint();
  onCircuit_ = false;
}

void dronePilot::Update() {
  const KeyStateSource* keys = engine().Get<KeyStateSource>();
  // Without a key source the pilot stays in the mode Start chose.
  if (!keys || !keys->GetKeyDown(DroneKey::Space)) return;
  if (onCircuit_) {
    // The point takes over where the drone is, looking where the drone heads, so the hand-over
    // needs neither a turn nor a jump.
    setSinglePointPosition(transform()->position());
    if (usedSinglePoint) {
      // The flight frame's forward is turned into body axes, then into the world, and its height
      // is ignored. The angle runs from +x towards +z: a heading along +z gives atan2(1, 0), about
      // 1.5708, the value the point template starts with.
      const Vector3 heading = transform()->rotation() * flightToBodyFrame(Vector3::forward());
      usedSinglePoint->angle = std::atan2(heading.z, heading.x);
    }
    holdPoint();
  } else {
    flyCircuit();
  }
}

// ---- flightTally ----

void flightTally::LateUpdate() {
  if (!tracker_) tracker_ = GetComponent<WaypointProgressTracker>();
  WaypointProgressTracker* tracker = tracker_.get();
  // Nothing is counted until the tracker has a route, so seconds measures time with a route, not
  // time since the spawn.
  if (!tracker || !tracker->waypoint) return;
  const float dt = engine().time().deltaTime();
  seconds += dt;
  const Vector3 here = transform()->position();
  const float d = Vector3::Distance(here, tracker->getRoutePosition());
  // Divided by samples this gives the mean distance from the route, with each frame weighing the
  // same whatever its length.
  distanceSum += d;
  ++samples;
  if (d > maxDistance) maxDistance = d;
  if (seconds >= settleSeconds && d > maxDistanceAfterSettling) maxDistanceAfterSettling = d;
  if (here.y < minHeight) minHeight = here.y;
  if (here.y < 1) secondsBelow1m += dt;

  const float progress = tracker->progressDistance;
  if (havePrevious_) {
    float step = progress - previousProgress_;
    // A re-found progress point may wrap around the circuit; count the short way.
    if (tracker->waypoint.get() != route_) {
      route_ = tracker->waypoint.get();
      // The cast is repeated when the route changes, not each frame. A route that is no circuit
      // gives null, and its steps count unwrapped.
      circuit_ = dynamic_cast<WaypointCircuit*>(route_);
    }
    if (WaypointCircuit* circuit = circuit_.get()) {
      const float len = circuit->getLength();
      // On a 200 m circuit, going from 198 to 1 gives a step of -197; round(-0.985) is -1, so the
      // step becomes 3. This holds while progress moves less than half a lap between samples.
      if (len > 0) step = step - std::round(step / len) * len;
    }
    distanceMade += step;
  }
  // The first sample stores its progress and adds no distance, as there is nothing to compare it
  // with.
  havePrevious_ = true;
  previousProgress_ = progress;
}

}  // namespace drone
