#include "app/world_content.h"

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/camera_rig/path_follower.h"
#include "engine/render/material.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/render/particle_system.h"
#include "game/effects/particle_manager.h"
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
  Shape(scene, engine::PrimitiveType::Plane, "Sea", sea, {0, 0, 0}, {30, 1, 30}, engine::Color(0.12f, 0.56f, 0.85f))
      ->GetComponent<engine::MeshRenderer>()->set_castShadows(false);
  engine::GameObject* fog = scene.CreateGameObject("Fog", bgRoot->transform());
  Shape(scene, engine::PrimitiveType::Plane, "Sea", fog, {0, 0, 0}, {30, 1, 30}, engine::Color(0.35f, 0.55f, 0.66f))
      ->GetComponent<engine::MeshRenderer>()->set_castShadows(false);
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
  // Fin and tail hang from pivots so that the swim animation can turn them.
  engine::GameObject* fin = scene.CreateGameObject("Fin", shark->transform());
  fin->transform()->set_localPosition({0, 0.3f, -0.1f});
  Shape(scene, engine::PrimitiveType::Cube, "FinShape", fin, {0, 0.25f, 0}, {0.08f, 0.6f, 0.45f}, grey);
  engine::GameObject* tail = scene.CreateGameObject("Tail", shark->transform());
  tail->transform()->set_localPosition({0, 0.1f, -1.1f});
  Shape(scene, engine::PrimitiveType::Cube, "TailShape", tail, {0, 0, -0.25f}, {0.08f, 0.7f, 0.35f}, grey);
  if (auto controller = scene.engine().resources().Load<engine::AnimatorController>("Animations/Shark"))
    shark->AddComponent<engine::Animator>()->set_runtimeAnimatorController(controller);
  auto* follower = shark->AddComponent<engine::PathFollower>();
  follower->path = route;
  follower->speed = 1.5f;
  return shark;
}

std::shared_ptr<engine::Mesh> BevelledCube(engine::Engine& engine) {
  return engine::RenderWorld::Of(engine).builtinMesh(engine::PrimitiveType::BevelledCube);
}

}  // namespace app

namespace app {

ParticleManager* BuildEffectPool(engine::Scene& scene, engine::GameObject* parent, EffectKind kind) {
  static const char* const kNames[] = {"WaterSplashes", "SharkSplashes", "SharkBites"};
  engine::GameObject* poolObj = scene.CreateGameObject(kNames[static_cast<int>(kind)], parent->transform());
  auto* pool = poolObj->AddComponent<ParticleManager>();
  engine::GameObject* fx = scene.CreateGameObject("Effect", poolObj->transform());
  fx->SetActive(false);
  auto* ps = fx->AddComponent<engine::ParticleSystem>();
  ps->shape = engine::ParticleShape::Hemisphere;
  ps->gravityModifier = 1.0f;
  ps->duration = 0.8f;
  switch (kind) {
    case EffectKind::WaterSplash:
      ps->bursts = {{0.0f, 24}};
      ps->minSpeed = 2.5f;
      ps->maxSpeed = 4.5f;
      ps->minSize = 0.12f;
      ps->maxSize = 0.25f;
      ps->startColorA = engine::Color(0.85f, 0.95f, 1.0f);
      ps->startColorB = engine::Color(0.6f, 0.85f, 1.0f);
      break;
    case EffectKind::SharkSplash:
      ps->bursts = {{0.0f, 40}};
      ps->minSpeed = 3.0f;
      ps->maxSpeed = 6.0f;
      ps->minSize = 0.2f;
      ps->maxSize = 0.4f;
      ps->startColorA = engine::Color(0.9f, 0.97f, 1.0f);
      ps->startColorB = engine::Color(0.7f, 0.9f, 1.0f);
      break;
    case EffectKind::SharkBite:
      ps->bursts = {{0.0f, 30}};
      ps->minSpeed = 1.5f;
      ps->maxSpeed = 3.5f;
      ps->minSize = 0.15f;
      ps->maxSize = 0.3f;
      ps->startColorA = engine::Color(0.85f, 0.1f, 0.1f);
      ps->startColorB = engine::Color(0.6f, 0.05f, 0.08f);
      break;
  }
  ps->set_sharedMaterial(engine::Material::Create(engine::Color::white(), engine::ShaderKind::Unlit));
  pool->Setup(fx);
  return pool;
}

}  // namespace app
