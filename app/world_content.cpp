#include "app/world_content.h"

#include <cmath>

#include "engine/camera_rig/path_follower.h"
#include "engine/render/material.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "game/level/fog_background.h"

namespace app {

namespace {

engine::GameObject* Shape(engine::Scene& scene, engine::PrimitiveType type, const char* name, engine::GameObject* parent,
                          engine::Vector3 position, engine::Vector3 scale, engine::Color colour) {
  engine::GameObject* go = engine::CreatePrimitive(scene, type, name);
  go->transform()->SetParent(parent->transform(), false);
  go->transform()->set_localPosition(position);
  go->transform()->set_localScale(scale);
  go->GetComponent<engine::MeshRenderer>()->set_sharedMaterial(engine::Material::Create(colour));
  return go;
}

}  // namespace

void BuildBackgrounds(engine::Scene& scene, engine::GameObject* bgRoot) {
  engine::GameObject* sea = scene.CreateGameObject("SeaShark", bgRoot->transform());
  Shape(scene, engine::PrimitiveType::Plane, "Sea", sea, {0, 0, 0}, {30, 1, 30}, engine::Color(0.12f, 0.56f, 0.85f));
  engine::GameObject* fog = scene.CreateGameObject("Fog", bgRoot->transform());
  Shape(scene, engine::PrimitiveType::Plane, "Sea", fog, {0, 0, 0}, {30, 1, 30}, engine::Color(0.35f, 0.55f, 0.66f));
  fog->AddComponent<FogBackground>();
  fog->SetActive(false);
}

engine::GameObject* BuildShark(engine::Scene& scene, engine::GameObject* parent, engine::GameObject* path) {
  // The swimming path: a loop of eight points, 3 m around the path object.
  for (int i = 0; i < 8; ++i) {
    float a = static_cast<float>(i) * 0.785398f;
    engine::GameObject* p = scene.CreateGameObject("Point", path->transform());
    p->transform()->set_localPosition({3 * std::cos(a), 0, 3 * std::sin(a)});
  }
  auto* route = path->AddComponent<engine::WaypointPath>();

  engine::GameObject* shark = scene.CreateGameObject("Shark", parent->transform());
  const engine::Color grey(0.45f, 0.5f, 0.56f);
  Shape(scene, engine::PrimitiveType::Sphere, "Body", shark, {0, 0, 0}, {0.9f, 0.7f, 2.6f}, grey);
  Shape(scene, engine::PrimitiveType::Cube, "Fin", shark, {0, 0.55f, -0.1f}, {0.08f, 0.6f, 0.45f}, grey);
  Shape(scene, engine::PrimitiveType::Cube, "Tail", shark, {0, 0.1f, -1.35f}, {0.08f, 0.7f, 0.35f}, grey);
  auto* follower = shark->AddComponent<engine::PathFollower>();
  follower->path = route;
  follower->speed = 1.5f;
  return shark;
}

std::shared_ptr<engine::Mesh> BevelledCube(engine::Engine& engine) {
  return engine::RenderWorld::Of(engine).builtinMesh(engine::PrimitiveType::BevelledCube);
}

}  // namespace app
