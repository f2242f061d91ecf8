/*
 * Fills the engine's current scene with a small lit set that exercises fog, shadows, shared and
 * emissive materials, a line and particles. Render settings come first because the camera takes
 * its background from the fog colour. The objects are then added one after another, with positions
 * chosen by hand so that they rest on each other.
 */
#include "engine/render/demo_scene.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

// The material is shared, not copied per block: "Red" and "Cap" hold the same one, so editing it
// changes both.
GameObject* Block(Scene& scene, PrimitiveType type, Vector3 pos, Vector3 scale, Vector3 euler,
                  const std::shared_ptr<Material>& mat, const char* name) {
  GameObject* go = CreatePrimitive(scene, type, name);
  go->transform()->set_position(pos);
  go->transform()->set_localScale(scale);
  go->transform()->set_eulerAngles(euler);
  go->GetComponent<MeshRenderer>()->set_sharedMaterial(mat);
  return go;
}

}  // namespace

// Adds to whatever the scene already holds, so a second call would build a second set of objects,
// camera included.
void BuildRenderDemoScene(Engine& engine) {
  Scene& scene = engine.scene();
  RenderWorld& world = RenderWorld::Of(engine);
  RenderSettings& rs = world.settings();
  rs.fog = true;
  rs.fogMode = FogMode::Linear;
  rs.fogColor = {0.72f, 0.86f, 0.95f, 1};
  rs.fogStartDistance = 18.0f;
  rs.fogEndDistance = 70.0f;
  rs.ambientSkyColor = {0.55f, 0.64f, 0.78f, 1};
  rs.ambientGroundColor = {0.30f, 0.34f, 0.40f, 1};
  rs.shadowDistance = 40.0f;

  GameObject* camGo = scene.CreateGameObject("Main Camera");
  // Camera::main finds the camera by this tag.
  camGo->set_tag("MainCamera");
  auto* cam = camGo->AddComponent<Camera>();
  cam->set_fieldOfView(50.0f);
  // Same colour as the fog, so distant surfaces fade into the background instead of showing an
  // edge.
  cam->set_backgroundColor(rs.fogColor);
  camGo->transform()->set_position({-6.5f, 8.0f, -13.0f});
  // Must follow set_position, as the direction to the target depends on where the camera stands.
  camGo->transform()->LookAt({0.3f, 1.0f, 0.0f});

  GameObject* sunGo = scene.CreateGameObject("Sun");
  auto* sun = sunGo->AddComponent<Light>();
  sun->set_color({1.0f, 0.96f, 0.88f, 1});
  sun->set_intensity(1.05f);
  sun->set_shadows(LightShadows::Soft);
  sun->set_shadowStrength(0.75f);
  sunGo->transform()->set_eulerAngles({50.0f, -35.0f, 0.0f});

  auto sea = Material::Create({0.06f, 0.45f, 0.78f, 1});
  sea->set_name("Sea");
  sea->set_glossiness(0.6f);
  GameObject* ground = CreatePrimitive(scene, PrimitiveType::Plane, "Sea");
  ground->transform()->set_localScale({30, 1, 30});
  ground->GetComponent<MeshRenderer>()->set_sharedMaterial(sea);

  auto red = Material::Create({0.92f, 0.26f, 0.24f, 1});
  auto yellow = Material::Create({0.98f, 0.78f, 0.20f, 1});
  auto green = Material::Create({0.35f, 0.80f, 0.38f, 1});
  auto wood = Material::Create({0.78f, 0.55f, 0.33f, 1});
  auto white = Material::Create({0.95f, 0.95f, 0.95f, 1});
  auto glow = Material::Create({0.9f, 0.3f, 0.9f, 1});
  glow->SetColor("_EmissionColor", {0.35f, 0.05f, 0.35f, 1});

  // An island of blocks with a small tower.
  Block(scene, PrimitiveType::BevelledCube, {0, 0.5f, 0}, {6, 1, 4}, {}, wood, "Island");
  // Heights stack up from the island, whose top is at 0.5 + 0.5 = 1 for a cube one unit high. Red
  // is centred at 1.5 and spans 1 to 2, and Yellow at 2.5 sits on it. Moving the island means
  // moving these as well.
  Block(scene, PrimitiveType::BevelledCube, {-1.6f, 1.5f, 0.5f}, {1, 1, 1}, {}, red, "Red");
  Block(scene, PrimitiveType::BevelledCube, {-1.6f, 2.5f, 0.5f}, {1, 1, 1}, {0, 20, 0}, yellow, "Yellow");
  Block(scene, PrimitiveType::BevelledCube, {-0.4f, 1.5f, 0.5f}, {1, 1, 1}, {}, green, "Green");
  Block(scene, PrimitiveType::BevelledCube, {1.9f, 2.0f, -0.2f}, {1.2f, 2.0f, 1.2f}, {}, white, "Pillar");
  // The pillar spans 1 to 3, so a cap 0.5 high is centred at 3.25.
  Block(scene, PrimitiveType::Cube, {1.9f, 3.25f, -0.2f}, {0.8f, 0.5f, 0.8f}, {0, 45, 0}, red, "Cap");
  Block(scene, PrimitiveType::Sphere, {0.6f, 1.6f, -1.0f}, {1.2f, 1.2f, 1.2f}, {}, glow, "Ball");
  Block(scene, PrimitiveType::Cylinder, {-2.4f, 1.25f, -1.2f}, {0.5f, 0.25f, 0.5f}, {}, yellow, "Drum");
  Block(scene, PrimitiveType::Capsule, {0.2f, 0.35f, -5.2f}, {0.6f, 0.5f, 0.6f}, {0, 0, 15}, green, "Buoy");

  // A rope between the tower and the red block.
  GameObject* ropeGo = scene.CreateGameObject("Rope");
  auto* rope = ropeGo->AddComponent<LineRenderer>();
  rope->set_positionCount(8);
  for (int i = 0; i < 8; ++i) {
    // Dividing by 7, one less than the point count, makes the last point reach t = 1 and so the
    // far end.
    float t = static_cast<float>(i) / 7.0f;
    Vector3 a{-1.3f, 2.6f, 0.5f}, b{1.9f, 3.25f, -0.2f};  // ends inside the blocks
    Vector3 p = Vector3::LerpUnclamped(a, b, t);
    // 4t(1 - t) is 0 at both ends and 1 in the middle, so the ends stay put and the sag is at most
    // 0.6. The points nearest the middle, t = 3/7 and 4/7, drop by about 0.59.
    p.y -= 0.6f * 4 * t * (1 - t);
    rope->SetPosition(i, p);
  }
  rope->set_widthMultiplier(0.06f);
  rope->set_startColor({0.2f, 0.15f, 0.1f, 1});
  rope->set_endColor({0.2f, 0.15f, 0.1f, 1});

  // A looping fountain of spray from the sea.
  GameObject* sprayGo = scene.CreateGameObject("Spray");
  sprayGo->transform()->set_position({-2.6f, 0.1f, -4.2f});
  // Pitching by -90 degrees turns the object's forward axis straight up.
  sprayGo->transform()->set_eulerAngles({-90, 0, 0});
  auto* spray = sprayGo->AddComponent<ParticleSystem>();
  spray->looping = true;
  spray->duration = 1.0f;
  spray->rateOverTime = 60.0f;
  // Leaves the steady rate as the source of particles. At 60 a second, living 0.8 to 1.1 seconds,
  // about 48 to 66 are alive at once.
  spray->bursts.clear();
  spray->shape = ParticleShape::Cone;
  spray->coneAngle = 12.0f;
  spray->minSpeed = 3.5f;
  spray->maxSpeed = 5.0f;
  spray->gravityModifier = 1.0f;
  spray->minLifetime = 0.8f;
  spray->maxLifetime = 1.1f;
  spray->minSize = 0.15f;
  spray->maxSize = 0.3f;
  spray->startColorA = {0.85f, 0.95f, 1.0f, 0.9f};
  spray->startColorB = {1, 1, 1, 0.9f};
  spray->colorOverLifetimeEnd = {1, 1, 1, 0};
  spray->sizeOverLifetimeEnd = 1.8f;
  spray->set_sharedMaterial(Material::Create(Color::white(), ShaderKind::Unlit));
  // The spray's colours have alpha below 1, which needs blending. This has to come after
  // set_sharedMaterial, since it changes the material just assigned.
  spray->sharedMaterial()->set_renderMode(RenderMode::Transparent);
}

}  // namespace engine
