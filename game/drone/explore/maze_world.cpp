/*
 * Scans each row of the maze by column, joins wall cells that touch within the row and hangs one
 * box for them under a common parent object.
 */
#include "game/drone/explore/maze_world.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders.h"
#include "game/drone/model_part.h"

namespace drone::maze {

using engine::Vector3;

engine::GameObject* BuildMazeWalls(engine::Scene& scene, const MazeLayout& maze) {
  engine::GameObject* walls = scene.CreateGameObject("Maze " + maze.name);
  const float cell = maze.cellSize;
  for (int r = 0; r < maze.rowCount(); ++r) {
    int c = 0;
    while (c < maze.columnCount()) {
      if (!maze.isWall(r, c)) {
        ++c;
        continue;
      }
      const int first = c;
      while (c < maze.columnCount() && maze.isWall(r, c)) ++c;
      // Here c stands one past the run, so the last wall cell is c - 1. In a row "##.#" of 4 m
      // cells the first run ends with c at 2: a box 8 m long, centred midway between the two cell
      // centres.
      const Vector3 a = maze.cellCentre(r, first), b = maze.cellCentre(r, c - 1);
      const Vector3 size{static_cast<float>(c - first) * cell, maze.wallHeight, cell};
      engine::GameObject* w = scene.CreateGameObject("Wall", walls->transform());
      w->set_tag(kWallTag);
      w->transform()->set_position((a + b) * 0.5f + Vector3::up() * (maze.wallHeight * 0.5f));
      w->AddComponent<engine::BoxCollider>()->set_size(size);
      auto* look = w->AddComponent<modelPart>();
      look->shape = modelPart::Shape::Box;
      look->size = size;
      look->colour = {0.62f, 0.58f, 0.52f, 1};
    }
  }
  return walls;
}

}  // namespace drone::maze
