/*
 * Ties renderers and lights to the render world's lists as they are enabled, disabled and
 * destroyed, and handles when materials and meshes are shared or owned. Assigning a shared one
 * clears the ownership flag, and the first call to the mutable getter then clones it and sets the
 * flag. MeshRenderer's bounds are worked out afresh from the filter's mesh and the transform at
 * each call.
 */
#include "engine/render/renderer.h"

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/render_world.h"

namespace engine {

// The copy points at the same materials, so it must not claim ownership: its first material() call
// makes a separate instance.
Renderer::Renderer(const Renderer& o)
    : Component(o),
      materials_(o.materials_),
      ownsMaterial_(false),
      castShadows_(o.castShadows_),
      receiveShadows_(o.receiveShadows_),
      sortingOrder_(o.sortingOrder_) {}  // a copy is listed when it is enabled

Renderer::~Renderer() {
  // Find, unlike Of, creates no world during teardown. If OnDisable has already unlisted this
  // renderer, Unregister does nothing.
  if (gameObject())
    if (RenderWorld* w = RenderWorld::Find(engine())) w->Unregister(this);
}

void Renderer::OnEnable() { RenderWorld::Of(engine()).Register(this); }
void Renderer::OnDisable() { RenderWorld::Of(engine()).Unregister(this); }

const std::shared_ptr<Material>& Renderer::sharedMaterial() const {
  static const std::shared_ptr<Material> none;
  return materials_.empty() ? none : materials_.front();
}

void Renderer::set_sharedMaterial(std::shared_ptr<Material> m) {
  if (materials_.empty())
    materials_.push_back(std::move(m));
  else
    materials_.front() = std::move(m);
  ownsMaterial_ = false;
}

void Renderer::set_sharedMaterials(std::vector<std::shared_ptr<Material>> ms) {
  materials_ = std::move(ms);
  ownsMaterial_ = false;
}

void Renderer::AssignSharedMaterials(const std::vector<std::shared_ptr<Material>>& ms) {
  materials_.assign(ms.begin(), ms.end());
  ownsMaterial_ = false;
}

Material* Renderer::material() {
  if (!ownsMaterial_) {
    std::shared_ptr<Material> source = sharedMaterial();
    if (!source && gameObject()) source = RenderWorld::Of(engine()).defaultMaterial();
    auto copy = source ? std::make_shared<Material>(*source) : std::make_shared<Material>();
    copy->set_name((source ? source->name() : std::string("Default")) + " (Instance)");
    set_sharedMaterial(std::move(copy));
    // Must follow set_sharedMaterial, which clears the flag. Only the first material is replaced;
    // the others stay shared.
    ownsMaterial_ = true;
  }
  return materials_.front().get();
}

void Renderer::set_material(std::shared_ptr<Material> m) {
  set_sharedMaterial(std::move(m));
  ownsMaterial_ = true;
}

Mesh* MeshFilter::mesh() {
  if (!ownsMesh_) {
    mesh_ = mesh_ ? std::make_shared<Mesh>(*mesh_) : std::make_shared<Mesh>();
    ownsMesh_ = true;
  }
  return mesh_.get();
}

Bounds MeshRenderer::bounds() const {
  const Transform* t = transform();
  const auto* filter = GetComponent<MeshFilter>();
  Bounds out;
  out.center = t ? t->position() : Vector3::zero();
  if (!t || !filter || !filter->sharedMesh()) return out;
  const Bounds local = filter->sharedMesh()->bounds();
  const Matrix4x4& m = t->localToWorldMatrix();
  const Vector3 mn = local.min(), mx = local.max();
  bool first = true;
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the corner: i = 5 (binary 101) takes max x, min y, max z. All eight are
    // needed because rotation can make any of them the extreme.
    Vector3 corner{i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z};
    Vector3 w = m.MultiplyPoint(corner);
    // The first corner replaces the starting box, so the object's position isn't included when the
    // mesh lies away from it.
    if (first) {
      out.SetMinMax(w, w);
      first = false;
    } else {
      out.Encapsulate(w);
    }
  }
  return out;
}

Light::~Light() {
  if (gameObject())
    if (RenderWorld* w = RenderWorld::Find(engine())) w->Unregister(this);
}

void Light::OnEnable() { RenderWorld::Of(engine()).Register(this); }
void Light::OnDisable() { RenderWorld::Of(engine()).Unregister(this); }

}  // namespace engine
