#pragma once
// A designer tool on a level template: when `refresh` is set, the cube meshes below it are
// replaced by `_toMesh` (once; the flag clears itself).
#include <memory>

#include "engine/core/component.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

class LevelRoot : public engine::ComponentBase<LevelRoot> {
 public:
  bool refresh = false;
  std::shared_ptr<engine::Mesh> _toMesh;

  void Update() override;
  // Gives `mesh` to every mesh holder below `root` (inactive ones included) whose shared mesh is
  // named "Cube", except holders on objects for which `skip` answers true.
  static void ReplaceCubeMeshes(engine::GameObject& root, const std::shared_ptr<engine::Mesh>& mesh,
                                bool (*skip)(const engine::GameObject&) = nullptr);
  // The mesh `filter` holds once ReplaceCubeMeshes(…, mesh, skip) has run over it.
  static const std::shared_ptr<engine::Mesh>& MeshAfterReplacing(const engine::MeshFilter& filter,
                                                                  const std::shared_ptr<engine::Mesh>& mesh,
                                                                  bool (*skip)(const engine::GameObject&) = nullptr);
};
