#pragma once
// The map of an exploration, drawn with cairo as PNG and SVG side by side: the occupancy grid over the
// maze's area (free white, wall dark, unseen grey), the maze's true walls outlined, and the explorer's
// graph (connections, active and retired nodes, the start).
#include <filesystem>
#include <string>

#include "game/drone/explore/exploration_graph.h"
#include "game/drone/explore/maze_file.h"
#include "game/drone/lab/data_collector.h"

namespace app {

// Writes base.png and base.svg; false with `error` set when a file could not be written.
bool DrawMazeMap(const drone::maze::MazeLayout& maze, const drone::dataCollector::Data& grid,
                 const drone::maze::Graph* graph, const std::filesystem::path& base, std::string& error);

}  // namespace app
