// The explorer's graph on a hand-made occupancy grid: planting, the five-probe wall test, connections
// only through known free cells, the connection limit, and shortest paths with their tie-break.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "game/drone/explore/exploration_graph.h"
#include "game/drone/lab/data_collector.h"
#include "game/drone/polyline.h"

namespace drone::maze {
namespace {

using engine::Vector3;

// A 1000-cell grid with its zero point at the origin, and helpers to paint it.
class GraphTest : public ::testing::Test {
 protected:
  dataCollector::Data grid{1000, 500, Vector3{0, 2, 0}, dataCollector::indx{500, 500}};

  // Every cell whose sample point lies in [x0, x1] x [z0, z1] (0.25 m apart).
  void Paint(float x0, float z0, float x1, float z1, std::uint8_t value) {
    for (float x = x0; x <= x1 + 1e-4f; x += 0.25f)
      for (float z = z0; z <= z1 + 1e-4f; z += 0.25f) grid.setValue({x, 2, z}, value);
  }
  static std::vector<Vector3> Centers(const std::deque<Node*>& nodes) {
    std::vector<Vector3> out;
    for (const Node* n : nodes) out.push_back(n->getCenter());
    return out;
  }
  static void Join(Node& a, Node& b) {
    a.reJoinWith(b);
    b.reJoinWith(a);
  }
};

TEST_F(GraphTest, InOpenKnownSpaceTheRootPlantsEveryFiveMetresApartDirectionAndRetires) {
  const Vector3 root{20.25f, 2, 20.25f};
  Paint(0, 0, 40, 40, 0);
  Graph g(root, grid);
  g.expandGraph();
  // Candidates 0.5 rad apart on the 5.5 m circle are 2.7 m apart, so each planted node keeps the next
  // candidate out: 0, 1, 2, 3, 4 and 5 rad are planted, the rest are crowded out.
  std::vector<Vector3> expected;
  for (float a : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f}) expected.push_back(root + Vector3{std::cos(a), 0, std::sin(a)} * 5.5f);
  std::vector<Vector3> made;
  for (const auto& n : g.allNodes())
    if (n.get() != &g.getRoot()) made.push_back(n->getCenter());
  ASSERT_EQ(made.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_LT(Vector3::Distance(made[i], expected[i]), 1e-4f) << i;
  EXPECT_FALSE(g.getRoot().isActive()) << "nothing unseen around it";
  EXPECT_EQ(g.getRoot().sons(), 6) << "joined to every node it planted";
  // New nodes go to the front of the active list, the last one made first.
  ASSERT_EQ(g.activeNodes().size(), 6u);
  EXPECT_EQ(g.activeNodes().front()->getCenter(), made.back());
}

TEST_F(GraphTest, UnseenWindowsKeepTheRootActiveAndPlantNothingThere) {
  const Vector3 root{20.25f, 2, 20.25f};
  Paint(0, 0, 40, 40, 0);
  dataCollector::Data fresh{1000, 500, Vector3{0, 2, 0}, dataCollector::indx{500, 500}};
  // Only the half towards -x is known: candidates towards +x see unseen cells.
  for (float x = 0; x <= 21; x += 0.25f)
    for (float z = 0; z <= 40; z += 0.25f) fresh.setValue({x, 2, z}, 0);
  Graph g(root, fresh);
  g.expandGraph();
  EXPECT_TRUE(g.getRoot().isActive());
  for (const auto& n : g.allNodes()) EXPECT_LE(n->getCenter().x, root.x + 1e-3f) << "planted towards the unseen side";
  EXPECT_GT(g.allNodes().size(), 1u);
}

TEST_F(GraphTest, AWallCellUnderAnyOneOfTheFiveProbesBlocksTheWay) {
  const Vector3 a{10.25f, 2, 10.25f};
  // A diagonal candidate, so that no probe walks over the cells of another.
  const Vector3 b = a + Vector3{std::cos(1.0f), 0, std::sin(1.0f)} * 5.5f;
  Paint(0, 0, 30, 30, 0);
  const Vector3 offsets[] = {{0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0.5f}, {-0.5f, 0, 0}, {0, 0, -0.5f}};
  auto cellsOf = [&](Vector3 from) {
    std::set<std::pair<int, int>> cells;
    for (Vector3 p = from; (p = Vector3::MoveTowards(p, b, 1)) != b;) cells.insert({grid.v3ToIndx(p).x, grid.v3ToIndx(p).z});
    return cells;
  };
  {
    Graph g(a, grid);
    EXPECT_TRUE(g.noWallsBetween(a, b));
  }
  for (int probe = 0; probe < 5; ++probe) {
    // A cell only this probe steps on.
    std::set<std::pair<int, int>> own = cellsOf(a + offsets[probe]);
    for (int other = 0; other < 5; ++other)
      if (other != probe)
        for (const auto& c : cellsOf(a + offsets[other])) own.erase(c);
    ASSERT_FALSE(own.empty()) << "probe " << probe;
    dataCollector::Data walled = grid;
    const auto [x, z] = *own.begin();
    walled.setValue(walled.indxToV3({x, z}) + Vector3{0.25f, 0, 0.25f}, 1);
    ASSERT_EQ(walled.getValue(x, z), 1);
    Graph g(a, walled);
    EXPECT_FALSE(g.noWallsBetween(a, b)) << "probe " << probe;
    g.expandGraph();
    for (const auto& n : g.allNodes()) EXPECT_GT(Vector3::Distance(n->getCenter(), b), 0.01f) << "planted behind the wall, probe " << probe;
  }
  // Unseen cells do not block the probes.
  dataCollector::Data unseen{1000, 500, Vector3{0, 2, 0}, dataCollector::indx{500, 500}};
  Graph g(a, unseen);
  EXPECT_TRUE(g.noWallsBetween(a, b));
}

TEST_F(GraphTest, ConnectionsNeedKnownFreeCellsAndAtMostNineMetres) {
  Paint(0, 0, 40, 40, 0);
  Graph g({20.25f, 2, 20.25f}, grid);
  Node& far = g.addNodeForTest({29.75f, 2, 20.25f});  // 9.5 m
  EXPECT_FALSE(g.getRoot().isConnectable(far));
  g.recreateConnections();
  EXPECT_EQ(g.getRoot().sons(), 0);

  dataCollector::Data patchy = grid;
  dataCollector::indx hole = patchy.v3ToIndx({24.25f, 2, 30.25f});
  Graph h({20.25f, 2, 30.25f}, patchy);
  // One unseen cell on the way to a node 8 m off: no connection until a scan marks it free.
  dataCollector::Data holed{1000, 500, Vector3{0, 2, 0}, dataCollector::indx{500, 500}};
  for (float x = 0; x <= 40; x += 0.25f)
    for (float z = 0; z <= 40; z += 0.25f)
      if (holed.v3ToIndx({x, 2, z}) != hole) holed.setValue({x, 2, z}, 0);
  Graph k({20.25f, 2, 30.25f}, holed);
  Node& eight = k.addNodeForTest({28.25f, 2, 30.25f});
  k.recreateConnections();
  EXPECT_EQ(k.getRoot().sons(), 0);
  holed.setValue({24.25f, 2, 30.25f}, 0);
  k.recreateConnections();
  ASSERT_EQ(k.getRoot().sons(), 1);
  EXPECT_EQ(k.getRoot().getJoinedNodes().front(), &eight);
  EXPECT_EQ(eight.getJoinedNodes().front(), &k.getRoot()) << "joined both ways";
  k.recreateConnections();
  EXPECT_EQ(k.getRoot().sons(), 1) << "never joined twice";
}

TEST_F(GraphTest, ANodeWithNineConnectionsRefusesMoreAndDrawsOnlyEight) {
  engine::Engine e;
  engine::GameObject* marker = e.scene().CreateGameObject("Node");
  marker->SetActive(false);
  marker->AddComponent<polyline>();
  NodeMarkers markers;
  markers.scene = &e.scene();
  markers.nodeObj = marker;
  markers.doNotSpawnAnything = false;
  Paint(0, 0, 40, 40, 0);
  const Vector3 c{20.25f, 2, 20.25f};
  Graph g(c, grid, markers);
  std::vector<Node*> ring;
  for (int i = 0; i < 9; ++i) {
    const float a = 0.7f * static_cast<float>(i);
    ring.push_back(&g.addNodeForTest(c + Vector3{std::cos(a), 0, std::sin(a)} * (3 + 0.4f * static_cast<float>(i))));
  }
  g.getRoot().createConnections();
  ASSERT_EQ(g.getRoot().sons(), 9);
  EXPECT_FALSE(g.getRoot().acceptMoreSons());
  // A tenth node close by is joined to the ring but not to the full root, from either side.
  Node& late = g.addNodeForTest(c + Vector3{0, 0, -1.5f});
  EXPECT_FALSE(late.isConnectable(g.getRoot()));
  late.createConnections();
  g.getRoot().createConnections();
  EXPECT_EQ(g.getRoot().sons(), 9);
  EXPECT_GT(late.sons(), 0);
  for (const Node* n : late.getJoinedNodes()) EXPECT_NE(n, &g.getRoot());
  // The marker's star: odd points go to the first eight joined nodes, even points stay at the center.
  const polyline* star = nullptr;
  for (engine::GameObject* o : e.scene().rootObjects())
    if (o != marker && o->transform()->position() == c) star = o->GetComponent<polyline>();
  ASSERT_NE(star, nullptr);
  ASSERT_EQ(star->positionCount(), 16);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(star->GetPosition(2 * i), Vector3{});
    EXPECT_LT(Vector3::Distance(star->GetPosition(2 * i + 1), g.getRoot().getJoinedNodes()[static_cast<size_t>(i)]->getCenter() - c), 1e-4f);
  }
}

// The path search the explorer was designed with: depth-first relaxation until nothing improves.
void DepthFirstRelax(Node& v, Node* from, float est, std::map<Node*, float>& dist, std::map<Node*, Node*>& pred) {
  dist[&v] = est;
  pred[&v] = from;
  for (Node* m : v.getJoinedNodes()) {
    const float through = est + Vector3::Distance(m->getCenter(), v.getCenter());
    if (!dist.contains(m) || dist[m] > through) DepthFirstRelax(*m, &v, through, dist, pred);
  }
}

TEST_F(GraphTest, ShortestPathsMatchDepthFirstRelaxationOnGraphsWithTies) {
  Paint(0, 0, 200, 200, 0);
  std::mt19937 rng(7);
  for (int trial = 0; trial < 20; ++trial) {
    Graph g({100.25f, 2, 100.25f}, grid);
    // Nodes on a lattice (many equal-length paths) plus a few jittered ones; random connections.
    std::vector<Node*> nodes{&g.getRoot()};
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 5; ++j)
        if (i || j) nodes.push_back(&g.addNodeForTest({100.25f + 4.0f * static_cast<float>(i), 2, 100.25f + 4.0f * static_cast<float>(j)}));
    for (int k = 0; k < 4; ++k)
      nodes.push_back(&g.addNodeForTest({102.0f + static_cast<float>(rng() % 1000) / 100, 2, 102.0f + static_cast<float>(rng() % 1000) / 100}));
    for (size_t i = 0; i < nodes.size(); ++i)
      for (size_t j = i + 1; j < nodes.size(); ++j)
        if (Vector3::Distance(nodes[i]->getCenter(), nodes[j]->getCenter()) < 6 && rng() % 3 != 0) Join(*nodes[i], *nodes[j]);
    Node& source = *nodes[rng() % nodes.size()];
    std::map<Node*, float> dist;
    std::map<Node*, Node*> pred;
    DepthFirstRelax(source, nullptr, 0, dist, pred);

    Node* goal = g.getNearestDestination(source);
    for (Node* n : nodes) {
      if (!dist.contains(n)) {
        EXPECT_EQ(n->getEstimation(), Node::unreached);
        EXPECT_EQ(n->getPredecessor(), nullptr);
        continue;
      }
      EXPECT_EQ(n->getEstimation(), dist[n]) << "trial " << trial;
      // Where the shortest path is unique, the predecessor is too.
      int ways = 0;
      for (Node* m : n->getJoinedNodes())
        if (dist.contains(m) && dist[m] + Vector3::Distance(n->getCenter(), m->getCenter()) == dist[n]) ++ways;
      if (ways == 1) {
        EXPECT_EQ(n->getPredecessor(), pred[n]) << "trial " << trial;
      }
    }
    // The goal: the smallest estimation among the active nodes, the first in list order on a tie.
    Node* expected = nullptr;
    for (Node* n : g.activeNodes()) {
      const float d = dist.contains(n) ? dist[n] : Node::unreached;
      if (!expected || d < (dist.contains(expected) ? dist[expected] : Node::unreached)) expected = n;
    }
    EXPECT_EQ(goal, expected) << "trial " << trial;
  }
}

TEST_F(GraphTest, EqualEstimationsPickTheFirstActiveNodeAndAPathLeavesTheSourceOut) {
  Paint(0, 0, 60, 60, 0);
  Graph g({30.25f, 2, 30.25f}, grid);
  Node& root = g.getRoot();
  g.retireForTest(root);
  Node& east = g.addNodeForTest({34.25f, 2, 30.25f});
  Node& west = g.addNodeForTest({26.25f, 2, 30.25f});  // now first in the active list
  Join(root, east);
  Join(root, west);
  ASSERT_EQ(g.activeNodes().front(), &west);
  EXPECT_EQ(g.getNearestDestination(root), &west);
  const auto path = g.getPathTo(&west);
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, std::vector<Node*>{&west});

  // Standing on an active node: it is the goal and the path is empty (wait and plan again).
  EXPECT_EQ(g.getNearestDestination(west), &west);
  ASSERT_TRUE(g.getPathTo(&west).has_value());
  EXPECT_TRUE(g.getPathTo(&west)->empty());
  // An active node the search cannot reach is chosen only when no reached one is left, with an
  // empty path.
  Node& island = g.addNodeForTest({50.25f, 2, 50.25f});
  EXPECT_EQ(g.getNearestDestination(root), &west);
  g.retireForTest(west);
  g.retireForTest(east);
  EXPECT_EQ(g.getNearestDestination(root), &island);
  EXPECT_TRUE(g.getPathTo(&island)->empty());
}

TEST_F(GraphTest, WithEveryNodeRetiredThereIsNoGoalAndNoPath) {
  // A known free room walled all round: expansion fills it and every node retires.
  Paint(10, 10, 50, 50, 0);
  Paint(10, 10, 50, 11, 1);
  Paint(10, 49, 50, 50, 1);
  Paint(10, 10, 11, 50, 1);
  Paint(49, 10, 50, 50, 1);
  Graph g({30.25f, 2, 30.25f}, grid);
  for (int pass = 0; pass < 100 && !g.activeNodes().empty(); ++pass) g.expandGraph();
  ASSERT_TRUE(g.activeNodes().empty());
  EXPECT_GT(g.allNodes().size(), 20u);
  EXPECT_EQ(g.getNearestDestination(g.getRoot()), nullptr);
  EXPECT_FALSE(g.getPathTo(nullptr).has_value());
  g.expandGraph();
  EXPECT_TRUE(g.stoppedGrowing());
}

TEST_F(GraphTest, SectorsCoverTheGridSquareAndNothingElse) {
  Graph g({0, 2, 0}, grid);
  EXPECT_FLOAT_EQ(g.sectorWidth(), 24.975f);
  EXPECT_FLOAT_EQ(g.upperLeftPoint().x, -250);
  EXPECT_EQ((g.getSectorIndxs({0, 2, 0})), (std::array<int, 2>{10, 10}));
  EXPECT_EQ((g.getSectorIndxs({-249.9f, 2, 249.0f})), (std::array<int, 2>{0, 19}));
  EXPECT_THROW(g.getSectorIndxs({-250.5f, 2, 0}), std::out_of_range);
  EXPECT_THROW(g.getSectorIndxs({0, 2, 250.0f}), std::out_of_range);
}

}  // namespace
}  // namespace drone::maze
