/*
 * Keeps the list of renderers that drawing reads, picks the sun and main camera from the
 * registered ones, and makes the shared meshes and default material on first request. Each
 * renderer stores its own index into the list, so joining and leaving need no search. Leaving only
 * empties a slot; the holes are closed when the list is next read, or during a registration once
 * they fill half of it.
 */
#include "engine/render/render_world.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

RenderWorld& RenderWorld::Of(Engine& engine) { return engine.GetOrMake<RenderWorld>(engine); }

RenderWorld* RenderWorld::Find(Engine& engine) { return engine.Get<RenderWorld>(); }

void RenderWorld::Register(Renderer* r) {
  const int at = r->registeredAt_;
  // The stored index counts only if that slot holds this very renderer, which makes a repeated
  // Register a no-op.
  if (at >= 0 && static_cast<size_t>(at) < renderers_.size() && renderers_[static_cast<size_t>(at)] == r) return;
  // Without anything reading the list (a run that never draws), holes are closed once they are
  // half of it, so the list stays within twice the renderers listed.
  if (rendererHoles_ > 0 && 2 * rendererHoles_ >= renderers_.size()) CloseHoles();
  // Taken after any closing, since that shrinks the list: 10 slots with 5 holes become 5, and the
  // newcomer gets index 5.
  r->registeredAt_ = static_cast<int>(renderers_.size());
  renderers_.push_back(r);
}

void RenderWorld::Unregister(Renderer* r) {
  const int at = r->registeredAt_;
  if (at < 0 || static_cast<size_t>(at) >= renderers_.size() || renderers_[static_cast<size_t>(at)] != r) return;
  // Erasing here would shift later renderers and make their stored indices wrong.
  renderers_[static_cast<size_t>(at)] = nullptr;
  r->registeredAt_ = -1;
  ++rendererHoles_;
}

const std::vector<Renderer*>& RenderWorld::renderers() {
  if (rendererHoles_ > 0) CloseHoles();
  return renderers_;
}

// Compacts in place, as `kept` never passes the slot being read: [A, null, B] becomes [A, B], and
// B's index drops from 2 to 1.
void RenderWorld::CloseHoles() {
  size_t kept = 0;
  for (Renderer* r : renderers_)
    if (r) {
      r->registeredAt_ = static_cast<int>(kept);
      renderers_[kept++] = r;
    }
  renderers_.resize(kept);
  rendererHoles_ = 0;
}

// On equal intensity the light registered first wins; null when no directional light is enabled.
Light* RenderWorld::sun() const {
  Light* best = nullptr;
  for (Light* l : lights_)
    if (l->type() == LightType::Directional && l->isActiveAndEnabled() && (!best || l->intensity() > best->intensity()))
      best = l;
  return best;
}

Camera* RenderWorld::mainCamera() const {
  for (Camera* c : cameras_)
    if (c->isActiveAndEnabled() && c->gameObject()->CompareTag("MainCamera")) return c;
  return nullptr;
}

const std::shared_ptr<Mesh>& RenderWorld::builtinMesh(PrimitiveType type) {
  auto& slot = builtin_[static_cast<size_t>(type)];
  if (!slot) {
    switch (type) {
      case PrimitiveType::Cube: slot = meshes::Cube(); break;
      case PrimitiveType::BevelledCube: slot = meshes::BevelledCube(); break;
      case PrimitiveType::Sphere: slot = meshes::Sphere(); break;
      case PrimitiveType::Capsule: slot = meshes::Capsule(); break;
      case PrimitiveType::Cylinder: slot = meshes::Cylinder(); break;
      case PrimitiveType::Plane: slot = meshes::Plane(); break;
      case PrimitiveType::Quad: slot = meshes::Quad(); break;
    }
  }
  return slot;
}

const std::shared_ptr<Material>& RenderWorld::defaultMaterial() {
  if (!defaultMaterial_) {
    defaultMaterial_ = std::make_shared<Material>(Color::white());
    defaultMaterial_->set_name("Default-Material");
  }
  return defaultMaterial_;
}

GameObject* CreatePrimitive(Scene& scene, PrimitiveType type, const char* name) {
  RenderWorld& world = RenderWorld::Of(scene.engine());
  const auto& mesh = world.builtinMesh(type);
  GameObject* go = scene.CreateGameObject(name ? std::string(name) : mesh->name());
  go->AddComponent<MeshFilter>()->set_sharedMesh(mesh);
  go->AddComponent<MeshRenderer>()->set_sharedMaterial(world.defaultMaterial());
  return go;
}

}  // namespace engine
