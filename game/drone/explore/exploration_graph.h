#pragma once
// The explorer's graph of waypoints over the occupancy grid. Active nodes plant new nodes 5.5 m away
// in 13 directions where the way is clear, the 11 x 11-cell window around the candidate is known free
// and no node is within 5 m; nodes join nodes up to 9 m away through known free cells only, at most
// nine connections each; a node with nothing unseen left around it (or more than eight connections)
// retires. Nodes are bucketed in 20 x 20 sectors covering the grid, so that neighbour searches only
// look at the 3 x 3 sectors around a node.
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vector3.h"
#include "game/drone/lab/data_collector.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace drone {
class polyline;
}

namespace drone::maze {

class Graph;

// How a graph shows its nodes: a marker copied from `nodeObj` at each node, with a star of
// connection lines (a polyline of 16 points on the marker) and `deadColour` once it retires.
struct NodeMarkers {
  engine::Scene* scene = nullptr;
  engine::GameObject* nodeObj = nullptr;
  engine::Vector4 deadColour{0.35f, 0.35f, 0.35f, 1};
  bool doNotSpawnAnything = true;
};

class Node {
 public:
  static constexpr int maxNrOfSons = 8;
  static constexpr float unreached = 2147483648.0f;  // 2^31: the estimation of a node not reached

  Node(engine::Vector3 position, Graph& graph);

  int getID() const { return ID; }
  engine::Vector3 getCenter() const { return center; }
  const std::vector<Node*>& getJoinedNodes() const { return joinedNodes; }
  bool isActive() const { return active; }
  bool acceptMoreSons() const { return nrOfSons < maxNrOfSons + 1; }
  int sons() const { return nrOfSons; }
  void deactivateNode();
  // Joins every connectable node of the 3 x 3 sectors around this one, both ways; none once this node
  // has more than eight connections.
  void createConnections();
  // Adds a one-way connection to n (and draws it, for the first eight).
  void reJoinWith(Node& n);
  bool isConnectable(const Node& n) const;
  float getEstimation() const { return estimation; }
  Node* getPredecessor() const { return predecessor; }
  void initializeForPathFinding();

  // Two nodes are equal when their centers are exactly equal.
  bool operator==(const Node& o) const { return center == o.center; }

  // The process-wide serial counter: a node's ID is the counter after incrementing (the first node 1).
  static int nodesID;

 private:
  friend class Graph;
  int ID = 0;
  int nrOfSons = 0;
  engine::Vector3 center;
  std::vector<Node*> joinedNodes;
  Graph* graph = nullptr;
  bool active = true;
  float estimation = unreached;
  bool hasBeenChecked = false;
  bool isSource = false;
  Node* predecessor = nullptr;
  engine::Ref<engine::GameObject> phisicalObject;
  engine::Ref<polyline> lr;
};

class Graph {
 public:
  static constexpr int minimumFreeCellsRadiusToCreateANode = 10;
  static constexpr float minimumDistanceBetweenCells = 5;
  static constexpr int sectorsDim = 20;
  static constexpr float sectorPercentualWidth = 0.05f;
  static constexpr float plantDistance = 5.5f;
  static constexpr float maxConnectionLength = 9;

  // The root node stands at `rootPosition`; `data` is the shared grid, which must outlive the graph.
  Graph(engine::Vector3 rootPosition, dataCollector::Data& data, NodeMarkers markers = {});
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  Node& getRoot() { return *root; }
  // Nodes of the 3 x 3 sectors around n's (n included), in sector order, into `out`.
  void getNeighbors(const Node& n, std::vector<Node*>& out) const;
  // Nodes of the 3 x 3 sectors around pos's, in sector order, into `out`.
  void getNeighbors(engine::Vector3 pos, std::vector<Node*>& out) const;
  // The nodes of pos's own sector.
  const std::vector<Node*>& getCloseNeighbors(engine::Vector3 pos) const;
  // One expansion pass over the active nodes.
  void expandGraph();
  bool areConnectables(const Node& a, const Node& b) const { return areConnectables(a.center, b.center); }
  // Within 9 m and every 1 m step from a to b on a free cell.
  bool areConnectables(engine::Vector3 a, engine::Vector3 b) const;
  // Five parallel probes (from a and from a +-0.5 m along x and along z) walk to b in 1 m steps
  // without standing on a wall cell; unseen cells do not block.
  bool noWallsBetween(engine::Vector3 a, engine::Vector3 b) const;
  // The node nearest to pos, the first winning ties; the root when `nodes` is empty.
  Node* nearestTo(engine::Vector3 pos, const std::vector<Node*>& nodes);
  // Shortest distances from initialNode over the connections; returns the active node with the
  // smallest estimation (the first of `activeNodes` winning ties), or none when no node is active.
  Node* getNearestDestination(Node& initialNode);
  // The path to `node` along the predecessors of the last search, first step first, the goal last
  // and the source left out; none for no node, empty when node is the source or was not reached.
  std::optional<std::vector<Node*>> getPathTo(Node* node) const;
  // Calls createConnections on every node, in creation order.
  void recreateConnections();

  // Which sector holds pos; throws std::out_of_range outside the sectors' square.
  std::array<int, 2> getSectorIndxs(engine::Vector3 pos) const;

  const std::deque<Node*>& activeNodes() const { return activeNodes_; }
  const std::vector<std::unique_ptr<Node>>& allNodes() const { return allNodes_; }
  bool stoppedGrowing() const { return stoppedGrowing_; }
  dataCollector::Data& data() const { return *data_; }
  engine::Vector3 upperLeftPoint() const { return upperLeftPoint_; }
  float sectorWidth() const { return sectorWidth_; }
  const NodeMarkers& markers() const { return markers_; }

  // For tests: plants a node at `position` (in its sector, active, unconnected) as an expansion would.
  Node& addNodeForTest(engine::Vector3 position);
  // For tests: retires n and takes it off the active list, as an expansion pass would.
  void retireForTest(Node& n);

 private:
  friend class Node;
  Node& makeNode(engine::Vector3 position);
  void expandNode(Node& node, std::vector<Node*>& made);
  std::vector<Node*>& sector(std::array<int, 2> ij) {
    return sectors_[static_cast<size_t>(ij[0]) * sectorsDim + static_cast<size_t>(ij[1])];
  }

  dataCollector::Data* data_;
  NodeMarkers markers_;
  Node* root = nullptr;
  std::deque<Node*> activeNodes_;
  std::vector<std::unique_ptr<Node>> allNodes_;
  std::vector<std::vector<Node*>> sectors_;
  engine::Vector3 upperLeftPoint_;
  float sectorWidth_ = 0;
  bool stoppedGrowing_ = false;
  // Scratch kept between calls so that scans in steady state do not allocate.
  std::vector<Node*> snapshot_, neighbours_, made_, connectScratch_;
  std::vector<std::pair<float, Node*>> heap_;
};

}  // namespace drone::maze
