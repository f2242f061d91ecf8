#pragma once
// Mazes for the explorer: walled areas drawn as text in a JSON file. Each character of `rows` is a
// square cell of `cell_m` metres: '#' a wall block `wall_height_m` high, '.' floor, 'S' the floor cell
// the drone starts over (exactly one). The first row is the far side (+z), columns run along +x, and
// the start cell's centre is the world origin. Reading is strict: one message names the file and the
// problem, and nothing of a bad file is used.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/math/vector3.h"

namespace drone::maze {

class MazeFileError : public std::runtime_error {
 public:
  MazeFileError(const std::string& file, const std::string& problem) : std::runtime_error(file + ": " + problem) {}
};

struct MazeLayout {
  std::string name;
  float cellSize = 4;       // metres per character, a whole number
  float wallHeight = 6;
  float flightHeight = 2.5f;  // height the drone starts and explores at
  std::vector<std::string> rows;
  int startRow = 0, startColumn = 0;

  int rowCount() const { return static_cast<int>(rows.size()); }
  int columnCount() const { return rows.empty() ? 0 : static_cast<int>(rows.front().size()); }
  bool isWall(int row, int column) const { return rows[static_cast<size_t>(row)][static_cast<size_t>(column)] == '#'; }
  // World centre of a cell, at height 0.
  engine::Vector3 cellCentre(int row, int column) const {
    return {static_cast<float>(column - startColumn) * cellSize, 0, static_cast<float>(startRow - row) * cellSize};
  }
  engine::Vector3 start() const { return {0, flightHeight, 0}; }
  // Floor cells that can be reached from the start cell through floor cells sharing a side, one flag
  // per cell, row by row.
  std::vector<bool> reachableFloor() const;
};

// Parses `text` as the maze file named `file` (the name is only used in messages).
MazeLayout ParseMaze(const std::string& text, const std::string& file);
MazeLayout LoadMazeFile(const std::filesystem::path& path);
// assets/mazes/<name>.json under the assets folder; throws MazeFileError naming the maze when no file
// of that name exists.
MazeLayout LoadMaze(const std::filesystem::path& assetsDir, const std::string& name);
// The names of the mazes in assets/mazes, sorted.
std::vector<std::string> MazeNames(const std::filesystem::path& assetsDir);

}  // namespace drone::maze
