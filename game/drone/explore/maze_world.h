#pragma once
// Puts a maze's walls into a flight world: one static box (collider and look) per run of wall cells
// along a row, standing on the ground, tagged "Wall".
#include "game/drone/explore/maze_file.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace drone::maze {

inline constexpr const char* kWallTag = "Wall";

// Returns the parent object that holds the walls.
engine::GameObject* BuildMazeWalls(engine::Scene& scene, const MazeLayout& maze);

}  // namespace drone::maze
