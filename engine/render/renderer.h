#pragma once
// Base of every component that draws something in the 3-D scene (meshes, lines, sprites,
// particles). A renderer draws its object's layer for the cameras whose culling mask holds it.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

enum class RendererKind { Mesh, Line, Sprite, Particles };

class Renderer : public Component {
 public:
  Renderer() = default;
  Renderer(const Renderer& o);
  ~Renderer() override;

  virtual RendererKind kind() const = 0;

  // The first material, shared with whoever else uses it.
  const std::shared_ptr<Material>& sharedMaterial() const;
  void set_sharedMaterial(std::shared_ptr<Material> m);
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void set_sharedMaterials(std::vector<std::shared_ptr<Material>> ms);
  // set_sharedMaterials copying `ms` into this renderer's own list (its storage kept).
  void AssignSharedMaterials(const std::vector<std::shared_ptr<Material>>& ms);
  // This renderer's own copy of the first material, made on first use (from the shared one, or
  // from the default material when none is set). Later changes affect this renderer only.
  Material* material();
  // Puts `m` in place of the first material; it counts as this renderer's own.
  void set_material(std::shared_ptr<Material> m);

  bool castShadows() const { return castShadows_; }
  void set_castShadows(bool on) { castShadows_ = on; }
  bool receiveShadows() const { return receiveShadows_; }
  void set_receiveShadows(bool on) { receiveShadows_ = on; }
  // Among blended renderers (sprites, particles, lines), higher orders draw later.
  int sortingOrder() const { return sortingOrder_; }
  void set_sortingOrder(int o) { sortingOrder_ = o; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderWorld;
  std::vector<std::shared_ptr<Material>> materials_;
  int registeredAt_ = -1;  // its place in its render world's list; -1 when not listed
  bool ownsMaterial_ = false;
  bool castShadows_ = true;
  bool receiveShadows_ = true;
  int sortingOrder_ = 0;
};

// Holds the mesh that the object's MeshRenderer draws.
class MeshFilter final : public ComponentBase<MeshFilter> {
 public:
  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  void set_sharedMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); ownsMesh_ = false; }
  // This filter's own copy of the mesh, made on first use; edit it freely.
  Mesh* mesh();
  void set_mesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); ownsMesh_ = true; }

 private:
  std::shared_ptr<Mesh> mesh_;
  bool ownsMesh_ = false;
};

// Draws the mesh of the object's MeshFilter with its materials.
class MeshRenderer final : public ComponentBase<MeshRenderer, Renderer> {
 public:
  RendererKind kind() const override { return RendererKind::Mesh; }
  // The world-space box around the mesh as placed by the transform (empty at the object's position
  // without a mesh).
  Bounds bounds() const;
};

}  // namespace engine
