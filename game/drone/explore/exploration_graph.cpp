/*
 * Grows a waypoint graph over the occupancy grid and searches it for the closest node still worth
 * exploring. Each expandGraph pass tries to plant nodes around the active ones, links them and
 * retires those with nothing left to discover. The graph owns its nodes, while the sectors, the
 * active list and the connections hold plain pointers to them. getNearestDestination leaves
 * estimations and predecessors in the nodes, and getPathTo reads them back, so a path must be
 * taken before the next search resets them.
 */
#include "game/drone/explore/exploration_graph.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "game/drone/model_part.h"
#include "game/drone/polyline.h"

namespace drone::maze {

using engine::Vector3;

namespace {
constexpr float kTwoPi = 6.28318530718f;
constexpr int kStarPoints = 16;
}  // namespace

int Node::nodesID = 0;

// ---- Node ----

Node::Node(Vector3 position, Graph& g) : ID(++nodesID), center(position), graph(&g) {
  const NodeMarkers& m = g.markers();
  // Without a marker, phisicalObject and lr stay null, which is why the later drawing code tests
  // them first.
  if (m.doNotSpawnAnything || !m.scene || !m.nodeObj) return;
  engine::GameObject* marker = m.scene->Instantiate(*m.nodeObj, position, engine::Quaternion::identity());
  marker->SetActive(true);
  phisicalObject = marker;
  polyline* line = marker->GetComponent<polyline>();
  if (!line) line = marker->AddComponent<polyline>();
  line->set_positionCount(kStarPoints);  // every point at the node's own center (local origin)
  lr = line;
}

// Only sets the flag and recolours the marker; taking the node off the active list is left to the
// caller. The node keeps its sector and connections, so it still blocks planting close by and
// still carries paths.
void Node::deactivateNode() {
  active = false;
  if (!phisicalObject) return;
  if (modelPart* look = phisicalObject->GetComponent<modelPart>()) look->colour = graph->markers().deadColour;
}

bool Node::isConnectable(const Node& n) const {
  if (n == *this || n.nrOfSons > maxNrOfSons) return false;
  // Connections are made in both directions, so looking through this node's own list is enough to
  // avoid a duplicate.
  for (const Node* j : joinedNodes)
    if (*j == n) return false;
  return graph->areConnectables(*this, n);
}

void Node::createConnections() {
  if (nrOfSons > maxNrOfSons) return;
  // A buffer separate from neighbours_, because expandNode calls this method while it is still
  // using that one.
  std::vector<Node*>& near = graph->connectScratch_;
  graph->getNeighbors(*this, near);
  for (Node* n : near) {
    if (!isConnectable(*n)) continue;
    reJoinWith(*n);
    n->reJoinWith(*this);
  }
}

void Node::reJoinWith(Node& n) {
  // Odd points go out to the joined nodes, even ones stay at the center: a star of up to eight rays.
  if (lr) lr->SetPosition(2 * nrOfSons + 1, n.center - center);
  joinedNodes.push_back(&n);
  ++nrOfSons;
}

void Node::initializeForPathFinding() {
  estimation = unreached;
  hasBeenChecked = false;
  isSource = false;
  predecessor = nullptr;
}

// ---- Graph ----

Graph::Graph(Vector3 rootPosition, dataCollector::Data& data, NodeMarkers markers)
    : data_(&data), markers_(markers), sectors_(static_cast<size_t>(sectorsDim) * sectorsDim) {
  const float cell = data.cellSize();
  const dataCollector::indx zero = data.getZeroPointInData();
  const Vector3 zp = data.zeroPoint;
  upperLeftPoint_ = {zp.x - cell * static_cast<float>(zero.x), zp.y, zp.z - cell * static_cast<float>(zero.z)};
  // Twenty sectors of 5% each span the grid: 201 cells of size 1 give sectors 10 wide. A 3 x 3
  // search is sure to reach 9 m only while a sector is at least 9 wide.
  sectorWidth_ = sectorPercentualWidth * cell * static_cast<float>(data.getArraySize() - 1);
  // Must come after the corner and the sector width are set, since makeNode uses both to find the
  // sector.
  root = &makeNode(rootPosition);
  activeNodes_.push_back(root);
}

Node& Graph::makeNode(Vector3 position) {
  const std::array<int, 2> ij = getSectorIndxs(position);  // throws before anything is made
  // Each node has its own heap allocation, so pointers to it stay valid when allNodes_ grows.
  allNodes_.push_back(std::make_unique<Node>(position, *this));
  Node& n = *allNodes_.back();
  sector(ij).push_back(&n);
  return n;
}

Node& Graph::addNodeForTest(Vector3 position) {
  Node& n = makeNode(position);
  activeNodes_.push_front(&n);
  return n;
}

void Graph::retireForTest(Node& n) {
  n.deactivateNode();
  activeNodes_.erase(std::remove(activeNodes_.begin(), activeNodes_.end(), &n), activeNodes_.end());
}

std::array<int, 2> Graph::getSectorIndxs(Vector3 pos) const {
  auto along = [this](float ulp, float v) {
    // Each sector excludes its lower edge and includes its upper one. With the corner at -100 and
    // width 10, -90 falls in sector 0, while -100 itself falls in none and makes the caller throw.
    for (int i = 0; i < sectorsDim; ++i)
      if (ulp + sectorWidth_ * static_cast<float>(i) < v && v <= ulp + sectorWidth_ * static_cast<float>(i + 1))
        return i;
    return -1;
  };
  const int i = along(upperLeftPoint_.x, pos.x);
  const int j = along(upperLeftPoint_.z, pos.z);
  if (i < 0 || j < 0)
    throw std::out_of_range("exploration graph: the position (" + std::to_string(pos.x) + ", " +
                            std::to_string(pos.z) + ") lies outside the explorable square");
  return {i, j};
}

void Graph::getNeighbors(const Node& n, std::vector<Node*>& out) const { getNeighbors(n.center, out); }

void Graph::getNeighbors(Vector3 pos, std::vector<Node*>& out) const {
  out.clear();
  const std::array<int, 2> ij = getSectorIndxs(pos);
  for (int i = std::max(0, ij[0] - 1); i <= std::min(sectorsDim - 1, ij[0] + 1); ++i)
    for (int j = std::max(0, ij[1] - 1); j <= std::min(sectorsDim - 1, ij[1] + 1); ++j) {
      const std::vector<Node*>& s = sectors_[static_cast<size_t>(i) * sectorsDim + static_cast<size_t>(j)];
      out.insert(out.end(), s.begin(), s.end());
    }
}

const std::vector<Node*>& Graph::getCloseNeighbors(Vector3 pos) const {
  const std::array<int, 2> ij = getSectorIndxs(pos);
  return sectors_[static_cast<size_t>(ij[0]) * sectorsDim + static_cast<size_t>(ij[1])];
}

bool Graph::noWallsBetween(Vector3 a, Vector3 b) const {
  const Vector3 starts[] = {a, a + Vector3::right() * 0.5f, a + Vector3::forward() * 0.5f,
                            a - Vector3::right() * 0.5f, a - Vector3::forward() * 0.5f};
  for (Vector3 p : starts) {
    while (true) {
      // The step shortens at the end so that p lands on b and the loop stops. Over 5.5 m the first
      // probe tests the cells at 1 to 5 m; the cell of b itself is not tested here.
      p = Vector3::MoveTowards(p, b, 1);
      if (p == b) break;
      if (data_->getValue(p) == 1) return false;
    }
  }
  return true;
}

bool Graph::areConnectables(Vector3 a, Vector3 b) const {
  if (Vector3::Distance(a, b) > maxConnectionLength) return false;
  Vector3 p = a;
  while (true) {
    p = Vector3::MoveTowards(p, b, 1);
    if (p == b) return true;
    // Stricter than noWallsBetween: an unseen cell blocks a connection too, not just a wall.
    if (data_->getValue(p) != 0) return false;
  }
}

void Graph::expandNode(Node& node, std::vector<Node*>& made) {
  bool nothingUnseen = true;
  std::vector<Node*>& near = neighbours_;
  getNeighbors(node, near);
  bool refresh = false;
  // Steps of 0.5 rad from 0 to 6.0 give the 13 directions.
  for (float a = 0; a < kTwoPi; a += 0.5f) {
    if (refresh) {
      getNeighbors(node, near);
      refresh = false;
    }
    const Vector3 c = node.center + Vector3{std::cos(a), 0, std::sin(a)} * plantDistance;
    if (!noWallsBetween(node.center, c)) continue;
    bool crowded = false;
    for (const Node* n : near)
      if (Vector3::Distance(n->center, c) < minimumDistanceBetweenCells) {
        crowded = true;
        break;
      }
    if (crowded) continue;
    switch (data_->areAllFree(c, minimumFreeCellsRadiusToCreateANode)) {
      case 2:
        // Unseen cells in the window keep the node active, so that a later pass can try this
        // direction again.
        nothingUnseen = false;
        break;
      case 0: {
        Node& fresh = makeNode(c);
        node.createConnections();
        made.push_back(&fresh);
        // The next direction must see the new node. Neighbouring candidates lie about 2.7 m apart
        // (11 * sin 0.25) and count as crowded; those two steps apart lie about 5.3 m apart and
        // may both be planted.
        refresh = true;
        break;
      }
      default:
        break;
    }
  }
  if (nothingUnseen || node.nrOfSons > Node::maxNrOfSons) node.deactivateNode();
}

void Graph::expandGraph() {
  if (activeNodes_.empty()) {
    stoppedGrowing_ = true;
    return;
  }
  // Works from a copy because the loop refills activeNodes_; nodes made in this pass are first
  // expanded in the next. If A and B are active and only A plants a node C, the list ends as B, A,
  // C.
  snapshot_.assign(activeNodes_.begin(), activeNodes_.end());
  activeNodes_.clear();
  for (Node* node : snapshot_) {
    made_.clear();
    expandNode(*node, made_);
    for (Node* fresh : made_) activeNodes_.push_front(fresh);  // already in allNodes, in creation order
    if (node->active) activeNodes_.push_front(node);
  }
}

Node* Graph::nearestTo(Vector3 pos, const std::vector<Node*>& nodes) {
  Node* best = nullptr;
  float bestDistance = 0;
  for (Node* n : nodes) {
    const float d = Vector3::Distance(pos, n->center);
    if (!best || d < bestDistance) {
      best = n;
      bestDistance = d;
    }
  }
  return best ? best : root;
}

Node* Graph::getNearestDestination(Node& initialNode) {
  for (const auto& n : allNodes_) n->initializeForPathFinding();
  // Dijkstra over the connections. A node's estimation is its predecessor's plus the length of the
  // joining connection, summed along the path from the source, and a node is improved only by a
  // strictly shorter route: the distances and, where the shortest path is unique, the predecessors
  // are those of relaxing depth first until nothing improves.
  initialNode.estimation = 0;
  initialNode.hasBeenChecked = true;
  initialNode.isSource = true;
  heap_.clear();
  heap_.emplace_back(0.0f, &initialNode);
  // The standard heap functions keep the greatest element on top, so the reversed comparison
  // brings out the smallest distance first.
  const auto later = [](const std::pair<float, Node*>& x, const std::pair<float, Node*>& y) { return x.first > y.first; };
  while (!heap_.empty()) {
    std::pop_heap(heap_.begin(), heap_.end(), later);
    const auto [est, v] = heap_.back();
    heap_.pop_back();
    if (est > v->estimation) continue;  // a stale entry: v was improved since
    for (Node* m : v->joinedNodes) {
      const float through = v->estimation + Vector3::Distance(m->center, v->center);
      if (m->hasBeenChecked && !(m->estimation > through)) continue;
      m->hasBeenChecked = true;
      m->predecessor = v;
      m->estimation = through;
      heap_.emplace_back(through, m);
      std::push_heap(heap_.begin(), heap_.end(), later);
    }
  }
  Node* best = nullptr;
  // If the source is active it wins with estimation 0. Unreached nodes hold 2^31, so one is chosen
  // only when no active node was reached, and its path is then empty.
  for (Node* n : activeNodes_)
    if (!best || n->estimation < best->estimation) best = n;
  return best;
}

std::optional<std::vector<Node*>> Graph::getPathTo(Node* node) const {
  if (!node) return std::nullopt;
  std::vector<Node*> path;
  // The source never gets a predecessor, as no route improves on its 0, so the walk ends there
  // without adding it.
  for (Node* n = node; n->predecessor; n = n->predecessor) path.push_back(n);
  std::reverse(path.begin(), path.end());
  return path;
}

// Picks up links that became possible as more cells were found free. Existing links are neither
// doubled nor removed, and retired nodes take part as well.
void Graph::recreateConnections() {
  for (const auto& n : allNodes_) n->createConnections();
}

}  // namespace drone::maze
