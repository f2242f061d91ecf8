#pragma once
// One exploration session: its own engine with the flight world, a maze's walls, the grid's collector
// and one exploring drone over the maze's start cell. Headless runs step it on a fixed 1/60 s frame
// as fast as the machine allows.
#include <cstdint>
#include <memory>
#include <string>

#include "game/drone/explore/maze_file.h"
#include "game/drone/lab/data_collector.h"
#include "game/drone/flight_scene.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace drone {

class HeldKeys;
class mazeExplorer;
class wallContactCounter;

struct ExplorationSettings {
  bool seeded = false;
  std::uint32_t seed = 0;
  std::string dataDir;
  bool animateRotors = true;
  bool showNodes = false;  // a marker per node with its connection lines, for a window
  bool simulatedClock = true;  // headless; a window runs on the real clock
  Airframe airframe;
};

struct ExplorationFigures {
  bool finished = false;
  double exploredFraction = 0;  // reachable floor cells marked free / all reachable floor cells
  int wallContacts = 0;
  double simSeconds = 0;
  int nodes = 0;
  int activeNodes = 0;
};

class mazeExploration {
 public:
  mazeExploration(const maze::MazeLayout& maze, const ExplorationSettings& settings);
  ~mazeExploration();
  mazeExploration(const mazeExploration&) = delete;
  mazeExploration& operator=(const mazeExploration&) = delete;

  // Frames of `frame` seconds until the explorer has finished or `seconds` more have passed.
  void Run(double seconds, float frame = 1.0f / 60);
  double simulatedSeconds() const { return simulated_; }
  ExplorationFigures figures() const;

  engine::Engine& engine() { return *engine_; }
  HeldKeys& keys() { return *keys_; }
  engine::GameObject* drone() const { return drone_; }
  mazeExplorer& explorer() const;
  dataCollector& collector() const;
  const maze::MazeLayout& layout() const { return maze_; }

 private:
  maze::MazeLayout maze_;
  std::unique_ptr<engine::Engine> engine_;
  std::shared_ptr<HeldKeys> keysOwner_;
  HeldKeys* keys_ = nullptr;
  engine::GameObject* drone_ = nullptr;
  engine::GameObject* collectorObject_ = nullptr;
  double simulated_ = 0;
};

// Reachable floor cells marked free in the grid over all reachable floor cells: the grid cells lying
// wholly in a floor cell of the maze that a flood fill from the start reaches.
double ExploredFraction(const maze::MazeLayout& maze, const dataCollector::Data& grid);

}  // namespace drone
