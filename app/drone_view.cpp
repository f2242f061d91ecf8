/*
 * Gives the sandbox's scene its visible side and its keyboard. On attaching, the existing parts
 * and polylines are collected once and given meshes and line renderers, the camera object gets a
 * lens and a chase component, and a sun is added. After that, small components copy line points
 * and part visibility in each late update, and a hook in the events phase passes the held keys on
 * to the sandbox. The chase camera and the fixed places share one camera object, so switching
 * views enables one and disables the other.
 */
#include "app/drone_view.h"

#include <utility>

#include "app/drone_chase_camera.h"
#include "engine/platform/input_state.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "game/drone/key_state.h"
#include "game/drone/look_at.h"
#include "game/drone/model_part.h"
#include "game/drone/polyline.h"

namespace app {

namespace {

// Copies a sandbox polyline into a line renderer each frame.
class PolylineView : public engine::ComponentBase<PolylineView> {
 public:
  engine::Ref<drone::polyline> source;
  void LateUpdate() override {
    auto* line = GetComponent<engine::LineRenderer>();
    drone::polyline* p = source.get();
    if (!line || !p) return;
    // The count is set before the points, so that it follows a polyline that grows or shrinks
    // between frames.
    line->set_positionCount(p->positionCount());
    for (int i = 0; i < p->positionCount(); ++i) line->SetPosition(i, p->GetPosition(i));
  }
};

// Draws a part's mesh only while its modelPart is switched on.
class PartVisibility : public engine::ComponentBase<PartVisibility> {
 public:
  engine::Ref<drone::modelPart> part;
  void LateUpdate() override {
    drone::modelPart* p = part.get();
    auto* renderer = GetComponent<engine::MeshRenderer>();
    // Switches the renderer and not the game object, so this component goes on running and can
    // show the part again.
    if (p && renderer) renderer->set_enabled(p->enabled());
  }
};

// The mesh goes on a child object, so the scale and turn needed for the drawing leave the part's
// own transform alone.
void AddMesh(engine::Scene& scene, drone::modelPart& part) {
  engine::PrimitiveType type = engine::PrimitiveType::Cube;
  engine::Vector3 scale = part.size;
  engine::Vector3 turn{};
  switch (part.shape) {
    case drone::modelPart::Shape::Box: break;
    case drone::modelPart::Shape::Sphere:
      type = engine::PrimitiveType::Sphere;
      // A sphere takes its width from size.x alone; y and z are ignored.
      scale = {part.size.x, part.size.x, part.size.x};
      break;
    case drone::modelPart::Shape::Cylinder:
      // The built-in cylinder stands along y; the part's height runs along z.
      type = engine::PrimitiveType::Cylinder;
      // The height moves from z to y and the turn about x lays it back along z. A size of (0.2,
      // 0.2, 0.05) becomes a scale of (0.2, 0.05, 0.2).
      scale = {part.size.x, part.size.z, part.size.y};
      turn = {90, 0, 0};
      break;
  }
  engine::GameObject* view = engine::CreatePrimitive(scene, type, "View");
  view->transform()->SetParent(part.transform(), false);
  view->transform()->set_localEulerAngles(turn);
  view->transform()->set_localScale(scale);
  const engine::Vector4 c = part.colour;
  auto* renderer = view->GetComponent<engine::MeshRenderer>();
  view->AddComponent<PartVisibility>()->part = &part;
  renderer->set_sharedMaterial(engine::Material::Create(engine::Color(c.x, c.y, c.z, c.w)));
  // The ground only receives: a caster as wide as the shadow's reach shadows its own top face.
  if (part.gameObject()->name() == "Ground") renderer->set_castShadows(false);
}

// Switches between the chase view and the fixed places; a fixed place is taken up again at once.
void SwitchView(DroneChaseCamera& chase, drone::lookAt* places) {
  // Without fixed places this is false, so the chase view is switched on, or stays on.
  const bool toPlaces = chase.enabled() && places;
  chase.set_enabled(!toPlaces);
  if (!places) return;
  places->set_enabled(toPlaces);
  // With any positions at all, indx must be a valid index into them; it is not checked here.
  if (toPlaces && !places->positions.empty())
    places->transform()->set_position(places->positions[static_cast<size_t>(places->indx)]);
}

// Pairs the input state's key names with the sandbox's keys. V is absent because the hook uses it
// itself to switch views.
const std::pair<const char*, drone::DroneKey> kKeys[] = {
    {"up", drone::DroneKey::UpArrow}, {"down", drone::DroneKey::DownArrow}, {"left", drone::DroneKey::LeftArrow},
    {"right", drone::DroneKey::RightArrow}, {"w", drone::DroneKey::W}, {"s", drone::DroneKey::S},
    {"a", drone::DroneKey::A}, {"d", drone::DroneKey::D}, {"c", drone::DroneKey::C},
    {"space", drone::DroneKey::Space}, {"r", drone::DroneKey::R}, {"keypad 8", drone::DroneKey::Keypad8},
    {"keypad 2", drone::DroneKey::Keypad2}, {"keypad 6", drone::DroneKey::Keypad6}, {"keypad 4", drone::DroneKey::Keypad4}};

}  // namespace

// The hook added below keeps a reference to keys, so keys must live as long as the engine runs
// frames.
DroneChaseCamera* AttachDroneView(engine::Engine& engine, drone::HeldKeys& keys, DroneViewKind kind, bool chaseView) {
  engine::Scene& scene = engine.scene();
  std::vector<drone::modelPart*> parts;
  std::vector<drone::polyline*> lines;
  for (engine::GameObject* root : scene.rootObjects()) {
    root->GetComponentsInChildren<drone::modelPart>(parts, true);
    root->GetComponentsInChildren<drone::polyline>(lines, true);
  }
  // Meshes are added only after both lists are complete, so the scene is not changed while it is
  // being walked.
  for (drone::modelPart* part : parts) AddMesh(scene, *part);
  for (drone::polyline* p : lines) {
    auto* line = p->gameObject()->AddComponent<engine::LineRenderer>();
    line->set_widthMultiplier(0.08f);
    line->set_startColor(engine::Color(1, 0.85f, 0.2f));
    line->set_endColor(engine::Color(1, 0.4f, 0.2f));
    line->set_sharedMaterial(engine::Material::Create(engine::Color::white(), engine::ShaderKind::Unlit));
    p->gameObject()->AddComponent<PolylineView>()->source = p;
  }

  DroneChaseCamera* chase = nullptr;
  drone::lookAt* places = nullptr;
  if (engine::GameObject* cam = scene.Find("Camera")) {
    cam->set_tag("MainCamera");
    auto* lens = cam->AddComponent<engine::Camera>();
    lens->set_fieldOfView(45);
    // Keeps the shadow map tight around the flying area; a population spreads wider.
    lens->set_farClipPlane(kind == DroneViewKind::Population ? 260.0f : 250.0f);
    lens->set_backgroundColor(engine::Color(0.62f, 0.80f, 0.95f));
    places = cam->GetComponent<drone::lookAt>();
    chase = cam->AddComponent<DroneChaseCamera>();
    if (places) {
      // The chase camera follows the same target as the fixed places, which are then switched off
      // so that only one of the two steers the camera.
      chase->target = places->target;
      places->set_enabled(false);
    }
    if (!chaseView) SwitchView(*chase, places);
  }
  engine::GameObject* sun = scene.CreateGameObject("Sun");
  sun->transform()->set_eulerAngles({55, -40, 0});
  auto* light = sun->AddComponent<engine::Light>();
  light->set_shadows(engine::LightShadows::Soft);

  // The real keyboard drives the sandbox's keys, read after the frame's events arrive.
  engine::InputState& input = engine::InputState::Install(engine);
  // Without a camera chase is null; the keys still work and V does nothing.
  engine.AddHook(engine::FramePhase::Events, [&input, &keys, chase, places] {
    for (const auto& [name, key] : kKeys) {
      // Each listed key is pressed or released anew every frame, so the sandbox's state follows
      // the keyboard without tracking changes.
      if (input.GetKey(name))
        keys.Press(key);
      else
        keys.Release(key);
    }
    // Reacts to the press alone; testing for a held key would flip the view every frame.
    if (chase && input.GetKeyDown("v")) SwitchView(*chase, places);
  });
  return chase;
}

}  // namespace app
