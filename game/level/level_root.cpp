#include "game/level/level_root.h"

#include "engine/core/game_object.h"
#include "engine/render/renderer.h"

void LevelRoot::ReplaceCubeMeshes(engine::GameObject& root, const std::shared_ptr<engine::Mesh>& mesh,
                                  bool (*skip)(const engine::GameObject&)) {
  if (!mesh) return;
  for (engine::MeshFilter* f : root.GetComponentsInChildren<engine::MeshFilter>(true)) {
    if (!f->sharedMesh() || f->sharedMesh()->name() != "Cube") continue;
    if (skip && skip(*f->gameObject())) continue;
    f->set_sharedMesh(mesh);
  }
}

void LevelRoot::Update() {
  if (!refresh) return;
  refresh = false;
  ReplaceCubeMeshes(*gameObject(), _toMesh);
}
