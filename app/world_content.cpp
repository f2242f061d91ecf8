/*
 * Builds the scenery around a level out of primitives: two sea backgrounds, the shark with its
 * path, and pools of splash and bite effects. Shape is the common step for the visible parts of
 * the scenery; Sea and Sky then fetch the material it made and change shader, queue and colours.
 * Whether sea or sky is drawn first is set by their queue numbers, 2400 and 2450, not by the order
 * of the calls.
 */
#include "app/world_content.h"

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/camera_rig/path_follower.h"
#include "engine/render/material.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "game/effects/effect_cue.h"
#include "game/effects/effect_recipes.h"
#include "game/effects/particle_manager.h"
#include "game/effects/sea_foam.h"
#include "game/effects/shake_requests.h"
#include "game/level/fog_background.h"

namespace app {

namespace {

engine::GameObject* Shape(engine::Scene& scene, engine::PrimitiveType type, const char* name, engine::GameObject* parent,
                          engine::Vector3 position, engine::Vector3 scale, engine::Color colour) {
  engine::GameObject* go = engine::CreatePrimitive(scene, type, name);
  go->transform()->SetParent(parent->transform(), false);
  // Position and scale are set after the parent, so both are in the parent's space.
  go->transform()->set_localPosition(position);
  go->transform()->set_localScale(scale);
  // A new material for each shape, so turning one into water or sky leaves the others as they are.
  go->GetComponent<engine::MeshRenderer>()->set_sharedMaterial(engine::Material::Create(colour));
  return go;
}

}  // namespace

namespace {

// The sea: a water surface reaching past the horizon, with foam around the level's towers.
void Sea(engine::Scene& scene, engine::GameObject* background, engine::Color deep, engine::Color zenith,
         engine::Color horizon) {
  engine::GameObject* sea = Shape(scene, engine::PrimitiveType::Plane, "Sea", background, {0, 0, 0}, {160, 1, 160}, deep);
  auto* renderer = sea->GetComponent<engine::MeshRenderer>();
  renderer->set_castShadows(false);
  const std::shared_ptr<engine::Material>& water = renderer->sharedMaterial();
  water->set_shader(engine::ShaderKind::Water);
  // After everything solid, so that the water is shaded only where nothing stands in front of it.
  water->set_renderQueue(2400);
  water->SetColor("_ZenithColor", zenith);
  water->SetColor("_HorizonColor", horizon);
  // The foam gets the same material that was given the water shader above, and gets it before the
  // first FoamAround call. The component sits on the background object, not on the plane.
  background->AddComponent<SeaFoam>()->Setup(water);
  background->GetComponent<SeaFoam>()->FoamAround(nullptr);  // every circle's slot made now, none shown
}

// The sky: the inside of a sphere larger than anything in view and inside the far plane.
void Sky(engine::Scene& scene, engine::GameObject* background, engine::Color belowHorizon, engine::Color zenith,
         engine::Color horizon) {
  engine::GameObject* sky =
      Shape(scene, engine::PrimitiveType::Sphere, "Sky", background, {0, 0, 0}, {1800, 1800, 1800}, belowHorizon);
  auto* renderer = sky->GetComponent<engine::MeshRenderer>();
  renderer->set_castShadows(false);
  renderer->set_receiveShadows(false);
  const std::shared_ptr<engine::Material>& m = renderer->sharedMaterial();
  m->set_shader(engine::ShaderKind::Sky);
  m->set_renderQueue(2450);  // after the sea: only the sky that shows is shaded
  // Seen from inside, the sphere shows its back faces, which one-sided drawing would cull.
  m->set_doubleSided(true);
  m->SetColor("_ZenithColor", zenith);
  m->SetColor("_HorizonColor", horizon);
}

}  // namespace

// Each background passes the same zenith and horizon colours to Sky and Sea, so the water's pair
// matches the sky above it; change them together.
void BuildBackgrounds(engine::Scene& scene, engine::GameObject* bgRoot) {
  const engine::Color zenith(0.22f, 0.5f, 0.88f), horizon(0.78f, 0.9f, 0.97f);
  engine::GameObject* sea = scene.CreateGameObject("SeaShark", bgRoot->transform());
  Sky(scene, sea, engine::Color(0.3f, 0.55f, 0.72f), zenith, horizon);
  Sea(scene, sea, engine::Color(0.04f, 0.32f, 0.52f), zenith, horizon);
  engine::GameObject* fog = scene.CreateGameObject("Fog", bgRoot->transform());
  const engine::Color mist(0.78f, 0.82f, 0.86f);
  Sky(scene, fog, mist, mist, mist);
  Sea(scene, fog, engine::Color(0.2f, 0.4f, 0.5f), mist, mist);
  fog->AddComponent<FogBackground>();
  // Of the two backgrounds only SeaShark is left active.
  fog->SetActive(false);
}

engine::GameObject* BuildShark(engine::Scene& scene, engine::GameObject* parent, engine::GameObject* path) {
  // The swimming path: a loop of eight points, 3 m around the path object.
  for (int i = 0; i < 8; ++i) {
    // Steps of an eighth turn, in radians: point 0 lies at (3, 0, 0), point 2 at about (0, 0, 3).
    float a = static_cast<float>(i) * 0.785398f;
    engine::GameObject* p = scene.CreateGameObject("Point", path->transform());
    p->transform()->set_localPosition({3 * std::cos(a), 0, 3 * std::sin(a)});
  }
  // Added once all eight points hang below the path object, so the component never meets a partial
  // loop.
  auto* route = path->AddComponent<engine::WaypointPath>();

  engine::GameObject* shark = scene.CreateGameObject("Shark", parent->transform());
  const engine::Color grey(0.45f, 0.5f, 0.56f);
  Shape(scene, engine::PrimitiveType::Sphere, "Body", shark, {0, 0, 0}, {0.9f, 0.7f, 2.6f}, grey);
  // Fin and tail hang from pivots so that the swim animation can turn them.
  engine::GameObject* fin = scene.CreateGameObject("Fin", shark->transform());
  // The fin shape's centre sits 0.25 above this pivot, at 0.55 in the shark's space, so turning
  // the pivot swings the fin about a point below its centre.
  fin->transform()->set_localPosition({0, 0.3f, -0.1f});
  Shape(scene, engine::PrimitiveType::Cube, "FinShape", fin, {0, 0.25f, 0}, {0.08f, 0.6f, 0.45f}, grey);
  engine::GameObject* tail = scene.CreateGameObject("Tail", shark->transform());
  tail->transform()->set_localPosition({0, 0.1f, -1.1f});
  Shape(scene, engine::PrimitiveType::Cube, "TailShape", tail, {0, 0, -0.25f}, {0.08f, 0.7f, 0.35f}, grey);
  // A missing controller costs only the animation: the shark gets no Animator but still follows
  // its path.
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
  // Indexed by the enum's value, so the order must match EffectKind: SharkSplash is 1 and gets
  // "SharkSplashes". A new kind needs a name here as well as a case below.
  static constexpr const char* kNames[] = {"WaterSplashes", "SharkSplashes", "SharkBites"};
  engine::GameObject* poolObj = scene.CreateGameObject(kNames[static_cast<int>(kind)], parent->transform());
  auto* pool = poolObj->AddComponent<ParticleManager>();
  engine::GameObject* fx = scene.CreateGameObject("Effect", poolObj->transform());
  fx->SetActive(false);
  switch (kind) {
    case EffectKind::WaterSplash:
      EffectRecipes::AddSplash(scene, *fx, 0.8f);
      break;
    case EffectKind::SharkSplash:
      EffectRecipes::AddSplash(scene, *fx, 1.6f);
      break;
    case EffectKind::SharkBite: {
      EffectRecipes::AddSharkBite(scene, *fx);
      auto* cue = fx->AddComponent<EffectCue>();
      cue->sound = "shark_bite";
      cue->shake = ShakeRequests::kFall;
      break;
    }
  }
  // Comes last, when the template has all its parts, the bite's sound and shake cue included.
  pool->Setup(fx);
  return pool;
}

}  // namespace app
