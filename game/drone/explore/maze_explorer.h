#pragma once
// A drone that explores an unmapped walled area on its own. Twice a second it sweeps 315 horizontal
// rays around itself into the shared occupancy grid and grows its graph of waypoints; it heads for the
// nearest still-active node by shortest path, moving its single target point from node to node at
// 2 m/s, and stops (FINISHED) when a plan finds no active node left.
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vector3.h"
#include "engine/physics/collision.h"
#include "game/drone/explore/exploration_graph.h"
#include "game/drone/ia.h"

namespace drone {

class dataCollector;

class mazeExplorer : public engine::ComponentBase<mazeExplorer, IA> {
 public:
  using Graph = maze::Graph;
  using Node = maze::Node;

  mazeExplorer() = default;
  // A copy keeps the settings; graph, ticket and path start afresh when it comes to life.
  mazeExplorer(const mazeExplorer& o);

  void Start() override;
  void Update() override;

  // One ray from the drone along `direction` into the grid: cells passed are free, the hit cell a wall.
  void raycast(engine::Vector3 direction);
  // The full fan of rays.
  void scan();

  Graph* graph() const { return myGraph.get(); }

  engine::Ref<dataCollector> dC;
  int ticket = 0;
  bool doNotSpawnAnything = true;
  engine::Ref<engine::GameObject> NodeObject;
  float interval = 0.5f;
  float actualTime = 0.25f;
  int connectionCounter = 0;
  float raycastDistance = 50;
  bool FINISHED = false;
  bool pathInitialized = false;
  std::vector<Node*> path;  // next node first
  Node* actualNode = nullptr;
  Node* actualDestination = nullptr;
  Node* finalDestination = nullptr;
  float initialInterval = 5;

 private:
  void managePath(float dt);
  std::unique_ptr<Graph> myGraph;
  size_t pathNext_ = 0;  // index in `path` of its first node still to visit
  bool holding_ = false;
  std::vector<Node*> startCandidates_;
  float holdHeight_ = 0;
};

// Counts the drone's collisions with maze walls.
class wallContactCounter : public engine::ComponentBase<wallContactCounter>, public engine::CollisionListener {
 public:
  void OnCollisionEnter(const engine::Collision& c) override;
  int contacts = 0;
};

}  // namespace drone
