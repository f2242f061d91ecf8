// The explorer flying a maze: it maps the default maze and finishes without touching a wall; its path
// manager waits on an active node it stands on and ends exploration when no node is active.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/drone/explore/maze_exploration.h"
#include "game/drone/explore/maze_explorer.h"

namespace drone {
namespace {

ExplorationSettings Seeded(std::uint32_t seed) {
  ExplorationSettings s;
  s.seeded = true;
  s.seed = seed;
  s.animateRotors = false;
  return s;
}

TEST(MazeExplorationTest, TheDefaultMazeIsMappedWithoutTouchingAWall) {
  const maze::MazeLayout layout = maze::LoadMaze(TIDEFIRE_SOURCE_ASSETS, "loop_and_dead_ends");
  for (std::uint32_t seed : {1u, 2u}) {
    mazeExploration run(layout, Seeded(seed));
    run.Run(900);
    const ExplorationFigures f = run.figures();
    EXPECT_TRUE(f.finished) << "seed " << seed;
    EXPECT_EQ(f.wallContacts, 0) << "seed " << seed;
    EXPECT_GE(f.exploredFraction, 0.9) << "seed " << seed;
    EXPECT_EQ(f.activeNodes, 0) << "seed " << seed;
    // Once finished it neither scans nor steers: the grid and the point stay as they are.
    const int scans = run.explorer().connectionCounter;
    const engine::Vector3 point = run.explorer().getSinglePointPosition();
    // (Run stops once the explorer has finished, so frames are stepped by hand.)
    for (int k = 0; k < 120; ++k) run.engine().Frame(1.0f / 60);
    EXPECT_EQ(run.explorer().connectionCounter, scans);
    EXPECT_EQ(run.explorer().getSinglePointPosition(), point);
  }
}

// A maze too small for any node beyond the root: a 3 x 3 m room seen completely from its middle.
maze::MazeLayout Closet() {
  return maze::ParseMaze(R"({"name": "closet", "cell_m": 3, "wall_height_m": 6, "flight_height_m": 2.5,
                              "rows": ["###", "#S#", "###"]})",
                         "closet.json");
}

TEST(MazeExplorationTest, StandingOnTheActiveRootItWaitsThenFinishesWhenItRetires) {
  mazeExploration run(Closet(), Seeded(4));
  mazeExplorer& e = run.explorer();
  // The first 5 s are a wait; scans run meanwhile.
  run.Run(4.9);
  EXPECT_FALSE(e.FINISHED);
  EXPECT_FALSE(e.pathInitialized);
  EXPECT_GE(e.connectionCounter, 9);
  // Every candidate around the root is behind a wall: after its first expansion it retires, so the
  // first plan finds no active node.
  run.Run(1);
  EXPECT_TRUE(e.FINISHED);
  EXPECT_EQ(run.figures().nodes, 1);
}

TEST(MazeExplorationTest, OnAnActiveNodeThePathIsEmptyAndTheExplorerWaitsInFifthsOfASecond) {
  const maze::MazeLayout layout = maze::LoadMaze(TIDEFIRE_SOURCE_ASSETS, "loop_and_dead_ends");
  mazeExploration run(layout, Seeded(5));
  mazeExplorer& e = run.explorer();
  // Keep the root active: no expansion pass runs (scans far apart), so planning finds the root the
  // drone stands on.
  e.interval = 1e6f;
  e.actualTime = 1e6f;
  run.Run(5.0);
  for (int k = 0; k < 30; ++k) {
    run.engine().Frame(1.0f / 60);
    ASSERT_FALSE(e.FINISHED);
    ASSERT_FALSE(e.pathInitialized);
    ASSERT_GT(e.initialInterval, -1.0f / 60 - 1e-4f);
    ASSERT_LE(e.initialInterval, 0.2f + 1e-4f);
  }
  EXPECT_EQ(e.finalDestination, &e.graph()->getRoot());
  EXPECT_TRUE(e.path.empty());
}

}  // namespace
}  // namespace drone
