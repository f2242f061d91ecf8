/*
 * Builds the light and three level templates out of primitive shapes. Each builder makes an
 * inactive root with its level component, sizes the pieces from that component's own values where
 * it has them, and then gives the component pointers to the pieces it works with. Changing a value
 * such as the swing level's zone angle in the component therefore changes the drawn shape as well.
 * Block and Paint do the shared work of placing and colouring a piece.
 */
#include "game/framework/proto_templates.h"

#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "game/framework/proto_levels.h"

namespace proto {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector3;

GameObject* Block(engine::Scene& scene, engine::Transform* parent, engine::PrimitiveType type, const char* name,
                  Vector3 position, Vector3 scale, const std::shared_ptr<engine::Material>& material) {
  GameObject* go = engine::CreatePrimitive(scene, type, name);
  // Passing false keeps the local values instead of the world ones; position and scale are then
  // set relative to the parent.
  go->transform()->SetParent(parent, false);
  go->transform()->set_localPosition(position);
  go->transform()->set_localScale(scale);
  // The material is shared, not copied: blocks given the same one, such as the four sides of the
  // target frame, change colour together.
  go->GetComponent<engine::MeshRenderer>()->set_sharedMaterial(material);
  return go;
}

std::shared_ptr<engine::Material> Paint(Color c) {
  auto m = engine::Material::Create(c);
  m->set_glossiness(0.35f);
  return m;
}

// A level template: an inactive root holding the level component and its pieces.
template <class L>
L* NewTemplate(engine::Scene& scene, const char* name) {
  GameObject* root = scene.CreateGameObject(name);
  // The root is switched off before the component is added, so the level does not wake while its
  // pieces are still missing.
  root->SetActive(false);
  return root->AddComponent<L>();
}

ProtoLevel* BuildSwingStop(engine::Scene& scene) {
  auto* level = NewTemplate<SwingStopLevel>(scene, "SwingStopLevel");
  engine::Transform* root = level->transform();
  constexpr float kPivotY = 4.2f, kBar = 7.0f;
  // With the pivot at 4.2 and a bar of 7, the tip hangs at y = -2.8; the ground and the zone are
  // placed from this height.
  const float tipY = kPivotY - kBar;
  Block(scene, root, engine::PrimitiveType::Cube, "Ground", {0, tipY - 1.3f, 1}, {9.5f, 0.6f, 2},
        Paint({0.33f, 0.42f, 0.55f, 1}));
  // At angle a the tip is kBar * sin(a) to the side, so the zone spans twice that, with degrees
  // turned into radians first. A half angle of 10 would give 2 * 7 * 0.174, about 2.43 units.
  const float zoneWidth = 2 * kBar * std::sin(level->zoneHalfAngle * 3.14159265f / 180);
  Block(scene, root, engine::PrimitiveType::BevelledCube, "Zone", {0, tipY + 0.1f, 0.8f}, {zoneWidth, 1.3f, 0.4f},
        Paint({0.30f, 0.85f, 0.40f, 1}));
  // The pivot is an empty object at the top of the bar. The bar and the weight hang below it as
  // children, so turning it swings both.
  GameObject* pivot = scene.CreateGameObject("Pivot", root);
  pivot->transform()->set_localPosition({0, kPivotY, 0});
  // A block is placed by its centre, so half a length down puts the bar's upper end on the pivot
  // and its lower end at the tip.
  GameObject* bar = Block(scene, pivot->transform(), engine::PrimitiveType::BevelledCube, "Bar", {0, -kBar * 0.5f, 0},
                          {0.45f, kBar, 0.45f}, Paint({0.98f, 0.62f, 0.18f, 1}));
  Block(scene, pivot->transform(), engine::PrimitiveType::Sphere, "Weight", {0, -kBar, 0}, {0.9f, 0.9f, 0.9f},
        Paint({0.98f, 0.78f, 0.20f, 1}));
  // The hub belongs to the root, not the pivot, so it stays still while the bar swings; its
  // smaller z puts it in front.
  Block(scene, root, engine::PrimitiveType::Sphere, "Hub", {0, kPivotY, -0.4f}, {0.7f, 0.7f, 0.7f},
        Paint({0.20f, 0.24f, 0.32f, 1}));
  level->pivot = pivot->transform();
  level->barRenderer = bar->GetComponent<engine::MeshRenderer>();
  return level;
}

ProtoLevel* BuildOverlapTap(engine::Scene& scene) {
  auto* level = NewTemplate<OverlapTapLevel>(scene, "OverlapTapLevel");
  engine::Transform* root = level->transform();
  // The rail suits a 1.4-wide block whose centre goes up to range to either side, with 0.2 to
  // spare at each end.
  Block(scene, root, engine::PrimitiveType::Cube, "Rail", {0, -1.05f, 0.6f}, {2 * level->range + 1.8f, 0.3f, 0.6f},
        Paint({0.33f, 0.42f, 0.55f, 1}));
  auto frame = Paint({0.30f, 0.85f, 0.40f, 1});
  // The bars are centred 0.9 from the middle and 0.16 thick, so the opening is 2 * (0.9 - 0.08) =
  // 1.64 wide. The 1.4 block fits with 0.12 free on each side.
  constexpr float kHalf = 0.9f, kThick = 0.16f;
  const float x = level->targetX;
  // The top and bottom bars are one thickness longer, 1.96 in all, to close the corners.
  Block(scene, root, engine::PrimitiveType::Cube, "FrameTop", {x, kHalf, 0.3f}, {2 * kHalf + kThick, kThick, 0.3f}, frame);
  Block(scene, root, engine::PrimitiveType::Cube, "FrameBottom", {x, -kHalf, 0.3f}, {2 * kHalf + kThick, kThick, 0.3f},
        frame);
  Block(scene, root, engine::PrimitiveType::Cube, "FrameLeft", {x - kHalf, 0, 0.3f}, {kThick, 2 * kHalf, 0.3f}, frame);
  Block(scene, root, engine::PrimitiveType::Cube, "FrameRight", {x + kHalf, 0, 0.3f}, {kThick, 2 * kHalf, 0.3f}, frame);
  GameObject* block = Block(scene, root, engine::PrimitiveType::BevelledCube, "Block", {level->blockX, 0, 0},
                            {1.4f, 1.4f, 1.4f}, Paint({0.25f, 0.50f, 0.95f, 1}));
  level->block = block->transform();
  level->blockRenderer = block->GetComponent<engine::MeshRenderer>();
  return level;
}

ProtoLevel* BuildTapFill(engine::Scene& scene) {
  auto* level = NewTemplate<TapFillLevel>(scene, "TapFillLevel");
  engine::Transform* root = level->transform();
  const float len = level->gaugeLength;
  // The back is 0.4 longer than the gauge, which leaves a rim of 0.2 at each end.
  Block(scene, root, engine::PrimitiveType::BevelledCube, "GaugeBack", {0, 0, 0.5f}, {len + 0.4f, 1.3f, 0.5f},
        Paint({0.20f, 0.24f, 0.32f, 1}));
  // The fill starts as a sliver at the left end. A cube scales about its centre, so to grow from
  // that end the centre must move too: half full means len / 2 wide, centred at -len / 4.
  GameObject* fill = Block(scene, root, engine::PrimitiveType::Cube, "GaugeFill", {-len * 0.5f, 0, 0}, {0.001f, 0.9f, 0.5f},
                           Paint({0.98f, 0.78f, 0.20f, 1}));
  Block(scene, root, engine::PrimitiveType::Cube, "TimerBack", {0, 1.45f, 0.5f}, {len + 0.2f, 0.4f, 0.3f},
        Paint({0.33f, 0.42f, 0.55f, 1}));
  // The timer starts at full length, and its smaller z keeps it in front of its back plate.
  GameObject* timer = Block(scene, root, engine::PrimitiveType::Cube, "Timer", {0, 1.45f, 0.2f}, {len, 0.24f, 0.3f},
                            Paint({0.95f, 0.35f, 0.45f, 1}));
  Block(scene, root, engine::PrimitiveType::Sphere, "TapDot", {0, -2.6f, 0}, {1.6f, 1.6f, 1.6f},
        Paint({0.95f, 0.45f, 0.20f, 1}));
  level->fillBar = fill->transform();
  level->timerBar = timer->transform();
  return level;
}

}  // namespace

void AddProtoLighting(engine::Engine& engine) {
  engine::Scene& scene = engine.scene();
  GameObject* sun = scene.CreateGameObject("Sun");
  auto* light = sun->AddComponent<engine::Light>();
  light->set_intensity(1.05f);
  light->set_shadows(engine::LightShadows::None);
  sun->transform()->set_eulerAngles({35, -25, 0});
  // These settings belong to the engine's render world, not to the sun object, so removing the sun
  // would not undo them.
  engine::RenderSettings& rs = engine::RenderWorld::Of(engine).settings();
  rs.fog = false;
  rs.ambientSkyColor = {0.62f, 0.70f, 0.82f, 1};
  rs.ambientGroundColor = {0.40f, 0.42f, 0.48f, 1};
}

std::vector<ProtoLevel*> BuildProtoTemplates(engine::Scene& scene) {
  // A braced list is evaluated from left to right, so the templates are created in playing order
  // too; reordering the calls renumbers the levels.
  return {BuildSwingStop(scene), BuildOverlapTap(scene), BuildTapFill(scene)};
}

}  // namespace proto
