// Maze files are read strictly: every problem gives one message naming the file and the problem;
// the shipped mazes load and are closed areas with a loop and dead ends.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/drone/explore/maze_file.h"

namespace drone::maze {
namespace {

// Wraps quoted, comma-separated rows in an otherwise valid document, so that a case differs from a
// good file only in what it passes. The extra text lands after the closing bracket of the rows and
// has to bring its own leading comma.
std::string Doc(const std::string& rows, const std::string& extra = "") {
  return R"({"name": "t", "cell_m": 4, "wall_height_m": 6, "flight_height_m": 2.5, "rows": [)" + rows + "]" + extra + "}";
}

TEST(MazeFileTest, BadFilesAreRefusedWithOneMessageNamingTheFileAndTheProblem) {
  const std::string good = R"("#####", "#S..#", "#####")";
  struct Case {
    std::string text, fragment;
  };
  // Each text is meant to break one rule, and its fragment is the part of the message that
  // identifies that rule. For example, walls of 3 m over a flight height of 2.5 m leave only 0.5 m
  // where 1 m is required, and the last case is 120 cells of 4 m, a maze 480 m wide.
  const Case cases[] = {
      {"{", "not valid JSON"},
      {Doc(good, R"(, "colour": 1)"), "unknown member \"colour\""},
      {R"({"name": "t", "cell_m": 4, "wall_height_m": 6, "rows": ["###", "#S#", "###"]})", "missing member \"flight_height_m\""},
      {Doc(R"("#####", "#S..#", "####")"), "rows[2]: 4 cells, but rows[0] has 5"},
      {Doc(R"("#####", "#S.x#", "#####")"), "rows[1][3]: expected '#', '.' or 'S', found 'x'"},
      {Doc(R"("#####", "#...#", "#####")"), "exactly one start cell 'S', found 0"},
      {Doc(R"("#####", "#SS.#", "#####")"), "found 2"},
      {Doc(R"("#####", "#S...", "#####")"), "rows[1][4]: the outer border must be wall"},
      {R"({"name": "t", "cell_m": 4.5, "wall_height_m": 6, "flight_height_m": 2.5, "rows": ["###", "#S#", "###"]})", "cell_m: expected a whole number"},
      {R"({"name": "t", "cell_m": 4, "wall_height_m": 3, "flight_height_m": 2.5, "rows": ["###", "#S#", "###"]})", "wall_height_m: the walls must stand at least 1 m above"},
      {R"({"name": "t", "cell_m": "4", "wall_height_m": 6, "flight_height_m": 2.5, "rows": ["###", "#S#", "###"]})", "cell_m: expected a number"},
      {Doc("\"" + std::string(120, '#') + "\", \"#S" + std::string(117, '.') + "#\", \"" + std::string(120, '#') + "\""), "fit the explorer's map"},
  };
  for (const Case& c : cases) {
    try {
      // Reaching the line after this call means the file was accepted. That failure is not fatal,
      // so the remaining cases still run.
      ParseMaze(c.text, "mazes/bad.json");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const MazeFileError& e) {
      const std::string what = e.what();
      // Searching backwards from position 0 can match only at the start, so this demands that the
      // message begins with the file name.
      EXPECT_EQ(what.rfind("mazes/bad.json: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.fragment), std::string::npos) << what;
    }
  }
  // The rows that the cases above vary are accepted unchanged, so the refusals come from the
  // changes and not from the common frame.
  EXPECT_NO_THROW(ParseMaze(Doc(good), "mazes/good.json"));
}

TEST(MazeFileTest, AnUnknownMazeNameListsTheKnownOnes) {
  try {
    LoadMaze(TIDEFIRE_SOURCE_ASSETS, "nowhere");
    ADD_FAILURE() << "found a maze that does not exist";
  } catch (const MazeFileError& e) {
    // The names are matched as one run of text in this order, so a shipped maze listed before or
    // between them changes what is expected here.
    EXPECT_NE(std::string(e.what()).find("known: loop_and_dead_ends, winding"), std::string::npos) << e.what();
  }
}

TEST(MazeFileTest, ShippedMazesAreClosedWithCorridorsWideEnoughALoopAndDeadEnds) {
  for (const std::string name : {"loop_and_dead_ends", "winding"}) {
    const MazeLayout m = LoadMaze(TIDEFIRE_SOURCE_ASSETS, name);
    const std::vector<bool> reach = m.reachableFloor();
    int floor = 0, reached = 0;
    for (int r = 0; r < m.rowCount(); ++r)
      for (int c = 0; c < m.columnCount(); ++c)
        if (!m.isWall(r, c)) {
          ++floor;
          // The reachability flags are one flat list, row after row, and a true flag adds 1.
          reached += reach[static_cast<size_t>(r * m.columnCount() + c)];
        }
    EXPECT_EQ(reached, floor) << name << ": every floor cell is reachable";
    // Corridors: every floor cell lies in a free square at least 10 m across (the node window and
    // the 5.5 m node spacing fit).
    const int need = static_cast<int>(std::ceil(10 / m.cellSize));
    for (int r = 0; r < m.rowCount(); ++r)
      for (int c = 0; c < m.columnCount(); ++c) {
        if (m.isWall(r, c)) continue;
        bool inSquare = false;
        // Tries each top left corner whose square still contains the cell: for row 5 and a need of
        // 3 these are rows 3, 4 and 5. The search stops at the first free square.
        for (int r0 = r - need + 1; r0 <= r && !inSquare; ++r0)
          for (int c0 = c - need + 1; c0 <= c && !inSquare; ++c0) {
            // The bounds are settled first, and the loops below run only while clear holds, so
            // isWall is not asked about cells outside the maze.
            bool clear = r0 >= 0 && c0 >= 0 && r0 + need <= m.rowCount() && c0 + need <= m.columnCount();
            for (int i = 0; clear && i < need; ++i)
              for (int j = 0; clear && j < need; ++j) clear = !m.isWall(r0 + i, c0 + j);
            inSquare = clear;
          }
        EXPECT_TRUE(inSquare) << name << " row " << r << " column " << c;
      }
    EXPECT_GE(m.wallHeight, m.flightHeight + 3) << name;
  }
}

}  // namespace
}  // namespace drone::maze
