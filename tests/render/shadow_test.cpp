// Shadows on a wide ground in the real renderer (under Xvfb with Mesa in CI): a thin plate a little
// above the ground shadows it even when the shadow reaches far, and the ground, which casts too,
// does not shadow itself anywhere. Skips itself when no display can be opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/platform/app_host.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

using namespace engine;

namespace {

float Brightness(Color c) { return (c.r + c.g + c.b) / 3.0f; }

TEST(ShadowTest, ThinGapShadowsAndWideGroundStaysClean) {
  Engine engine;
  AppHostOptions o;
  o.width = 320;
  o.height = 320;
  o.vsync = false;
  o.resizable = false;
  auto host = AppHost::Create(engine, o);
  if (host->headless()) GTEST_SKIP() << "no display for a GL window (run under xvfb-run)";
  Scene& scene = engine.scene();
  RenderWorld::Of(engine).settings().shadowDistance = 120;  // a far reach: a coarse map over a deep range

  GameObject* camGo = scene.CreateGameObject("cam");
  camGo->set_tag("MainCamera");
  camGo->transform()->set_position({0.6f, 3, 0});
  camGo->transform()->set_eulerAngles({90, 0, 0});  // straight down
  auto* cam = camGo->AddComponent<Camera>();
  cam->set_fieldOfView(50);
  cam->set_farClipPlane(300);

  GameObject* sun = scene.CreateGameObject("sun");
  sun->transform()->set_rotation(Quaternion::LookRotation(Vector3{1, -1.2f, 0}.normalized(), Vector3::up()));
  sun->AddComponent<Light>()->set_shadows(LightShadows::Soft);

  // The ground casts as well as receives, as a wide floor made of boxes would.
  GameObject* ground = CreatePrimitive(scene, PrimitiveType::Cube, "ground");
  ground->transform()->set_position({0, -0.5f, 0});
  ground->transform()->set_localScale({200, 1, 200});
  ground->GetComponent<MeshRenderer>()->set_sharedMaterial(Material::Create(Color(0.5f, 0.7f, 0.4f)));
  // A plate 0.3 m above the ground; its shadow falls 0.25 m along +x.
  GameObject* plate = CreatePrimitive(scene, PrimitiveType::Cube, "plate");
  plate->transform()->set_position({0, 0.3f, 0});
  plate->transform()->set_localScale({1, 0.02f, 1});
  plate->GetComponent<MeshRenderer>()->set_sharedMaterial(Material::Create(Color(0.8f, 0.2f, 0.2f)));

  ASSERT_TRUE(host->RunFrame());
  ASSERT_TRUE(host->RunFrame());
  Texture2D shot(1, 1);
  ASSERT_TRUE(host->ReadScreen(shot));
  auto at = [&](Vector3 world) {
    const Vector3 v = cam->WorldToViewportPoint(world);
    return shot.GetPixel(static_cast<int>(v.x * static_cast<float>(shot.width())),
                         static_cast<int>(v.y * static_cast<float>(shot.height())));
  };

  auto pixel = [&](Vector3 world) {
    const Vector3 v = cam->WorldToViewportPoint(world);
    return std::pair{static_cast<int>(v.x * static_cast<float>(shot.width())),
                     static_cast<int>(v.y * static_cast<float>(shot.height()))};
  };
  // The ground away from the plate and its shadow only changes smoothly from pixel to pixel: no
  // speckles or stripes of a surface shadowing itself.
  int x0 = shot.width(), y0 = shot.height(), x1 = 0, y1 = 0;
  for (const Vector3 corner : {Vector3{-0.6f, 0.35f, -0.6f}, Vector3{-0.6f, 0.35f, 0.6f}, Vector3{1.0f, 0, -0.6f},
                               Vector3{1.0f, 0, 0.6f}, Vector3{1.0f, 0.35f, 0.6f}, Vector3{-0.6f, 0, -0.6f}}) {
    const auto [px, py] = pixel(corner);
    x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
  }
  float worstStep = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 1; x < shot.width(); ++x) {
      if (x >= x0 - 2 && x <= x1 + 2 && y >= y0 - 2 && y <= y1 + 2) continue;
      worstStep = std::max(worstStep, std::fabs(Brightness(shot.GetPixel(x, y)) - Brightness(shot.GetPixel(x - 1, y))));
    }
  EXPECT_LT(worstStep, 0.02f);
  const float lit = Brightness(at({1.6f, 0, 0.8f}));
  // The plate's shadow beside it, seen past its edge from above.
  EXPECT_LT(Brightness(at({0.64f, 0, 0})), lit * 0.8f);
  EXPECT_LT(Brightness(at({0.64f, 0, 0.3f})), lit * 0.8f);
}

}  // namespace
