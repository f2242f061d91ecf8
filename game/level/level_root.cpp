/*
 * Swaps cube meshes below an object on request. Update consumes the flag and passes its own object
 * to ReplaceCubeMeshes, which gets each holder's outcome from MeshAfterReplacing.
 */
#include "game/level/level_root.h"

#include "engine/core/game_object.h"
#include "engine/render/renderer.h"

void LevelRoot::ReplaceCubeMeshes(engine::GameObject& root, const std::shared_ptr<engine::Mesh>& mesh,
                                  bool (*skip)(const engine::GameObject&)) {
  if (!mesh) return;
  for (engine::MeshFilter* f : root.GetComponentsInChildren<engine::MeshFilter>(true))
    if (const std::shared_ptr<engine::Mesh>& worn = MeshAfterReplacing(*f, mesh, skip); worn != f->sharedMesh())
      f->set_sharedMesh(worn);
}

// Returns a reference, not a copy, so `mesh` has to outlive any use of the result.
const std::shared_ptr<engine::Mesh>& LevelRoot::MeshAfterReplacing(const engine::MeshFilter& filter,
                                                                   const std::shared_ptr<engine::Mesh>& mesh,
                                                                   bool (*skip)(const engine::GameObject&)) {
  const std::shared_ptr<engine::Mesh>& held = filter.sharedMesh();
  if (!mesh || !held || held->name() != "Cube") return held;
  if (skip && skip(*filter.gameObject())) return held;
  return mesh;
}

void LevelRoot::Update() {
  if (!refresh) return;
  // Cleared before the work, so one request gives one pass even if `_toMesh` is null and nothing
  // is replaced.
  refresh = false;
  ReplaceCubeMeshes(*gameObject(), _toMesh);
}
