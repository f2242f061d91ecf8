#pragma once
// A flight sandbox session: its own engine with the flight world, the route templates and one or
// more drones flying the default circuit or holding their single point. Headless runs step it on
// a simulated clock as fast as the machine allows.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/drone/flight_scene.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace drone {

class HeldKeys;

struct FlightSettings {
  bool circuit = true;   // false: hold the single point
  int drones = 1;
  float spacing = 4;     // metres between drones, in rows of six
  bool seeded = false;
  std::uint32_t seed = 0;
  std::string dataDir;
  Airframe airframe;
  bool animateRotors = true;  // the visible spin only; headless runs switch it off
  engine::Vector3 start{0, 7, 0};  // first drone; its routes are placed 3 m above it
  // Called with the drone template before the drones are copied from it (to add components).
  std::function<void(engine::GameObject&)> beforeSpawn;
};

class droneFlight {
 public:
  explicit droneFlight(const FlightSettings& settings);
  ~droneFlight();
  droneFlight(const droneFlight&) = delete;
  droneFlight& operator=(const droneFlight&) = delete;

  // Frames of `frame` seconds until `seconds` more of simulated time have passed.
  void Run(double seconds, float frame = 1.0f / 60);
  double simulatedSeconds() const { return simulated_; }

  engine::Engine& engine() { return *engine_; }
  HeldKeys& keys() { return *keys_; }
  int droneCount() const { return static_cast<int>(drones_.size()); }
  engine::GameObject* drone(int i) const { return drones_.at(static_cast<size_t>(i)); }
  flightTally& tally(int i) const;
  dronePilot& pilot(int i) const;

 private:
  std::unique_ptr<engine::Engine> engine_;
  std::shared_ptr<HeldKeys> keysOwner_;
  HeldKeys* keys_ = nullptr;
  std::vector<engine::GameObject*> drones_;
  double simulated_ = 0;
};

}  // namespace drone
