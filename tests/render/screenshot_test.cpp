// The real renderer in a window (under Xvfb with Mesa in CI): a known scene draws the expected
// colours at known pixels. Skips itself when no display can be opened.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/platform/app_host.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/render/ui_draw_list.h"

using namespace engine;

namespace {

::testing::AssertionResult Near(Color32 got, Color want, int tol = 12) {
  Color32 w = want.ToColor32();
  auto d = [](int a, int b) { return a > b ? a - b : b - a; };
  if (d(got.r, w.r) <= tol && d(got.g, w.g) <= tol && d(got.b, w.b) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ") want ("
                                       << int(w.r) << "," << int(w.g) << "," << int(w.b) << ")";
}

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppHostOptions o;
    o.width = 200;
    o.height = 320;
    o.vsync = false;
    o.resizable = false;
    host_ = AppHost::Create(engine_, o);
    if (host_->headless()) GTEST_SKIP() << "no display for a GL window (run under xvfb-run)";
  }
  GameObject* Unlit(PrimitiveType type, Vector3 pos, Vector3 scale, Color c, int layer = 0) {
    GameObject* go = CreatePrimitive(engine_.scene(), type);
    go->transform()->set_position(pos);
    go->transform()->set_localScale(scale);
    go->set_layer(layer);
    go->GetComponent<MeshRenderer>()->set_sharedMaterial(Material::Create(c, ShaderKind::Unlit));
    return go;
  }
  Engine engine_;
  std::unique_ptr<AppHost> host_;
};

TEST_F(ScreenshotTest, KnownSceneDrawsKnownPixels) {
  const int w = host_->renderWidth(), h = host_->renderHeight();
  ASSERT_GT(w, 0);
  GameObject* camGo = engine_.scene().CreateGameObject("cam");
  camGo->set_tag("MainCamera");
  auto* cam = camGo->AddComponent<Camera>();
  cam->set_backgroundColor({0.2f, 0.1f, 0.3f, 1});
  cam->set_cullingMask(~(1 << 8));
  // Looking along +z at a green quad straight ahead and a red cube to the right (+x).
  Unlit(PrimitiveType::Quad, {0, 0, 5}, {1, 1, 1}, {0, 1, 0, 1});
  Unlit(PrimitiveType::Cube, {1.6f, 0, 5}, {0.8f, 0.8f, 0.8f}, {1, 0, 0, 1});
  // A yellow cube above (+y), only on layer 8, which only the overlay camera draws.
  Unlit(PrimitiveType::Cube, {0, 2.0f, 5}, {0.8f, 0.8f, 0.8f}, {1, 1, 0, 1}, 8);
  // A half-transparent white quad in front of the green one's lower half.
  GameObject* veil = Unlit(PrimitiveType::Quad, {0, -0.25f, 4}, {0.5f, 0.2f, 1}, {1, 1, 1, 0.5f});
  veil->GetComponent<MeshRenderer>()->sharedMaterial()->set_renderMode(RenderMode::Transparent);
  GameObject* overlayGo = engine_.scene().CreateGameObject("overlay");
  auto* overlay = overlayGo->AddComponent<Camera>();
  overlay->set_renderType(CameraRenderType::Overlay);
  overlay->set_cullingMask(1 << 8);
  cam->AddToStack(overlay);
  // An interface quad in the bottom-left corner: screen pixels, origin bottom-left.
  auto* ui = engine_.Get<UiDrawList>();
  ASSERT_NE(ui, nullptr);
  ui->Add({0, 0, 20, 20, 0, 0, 1, 1, 0, 0, 1, 1, nullptr});

  host_->RunFrame();
  Texture2D shot(1, 1);
  ASSERT_TRUE(host_->ReadScreen(shot));
  ASSERT_EQ(shot.width(), w);
  ASSERT_EQ(shot.height(), h);

  auto at = [&](Vector3 world) {
    Vector3 s = cam->WorldToScreenPoint(world);
    return shot.GetPixel32(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  EXPECT_TRUE(Near(at({0, 0.3f, 5}), {0, 1, 0})) << "green quad in the middle";
  EXPECT_TRUE(Near(at({1.6f, 0, 5}), {1, 0, 0})) << "red cube to the right";
  EXPECT_TRUE(Near(at({0, 2.0f, 5}), {1, 1, 0})) << "overlay's yellow cube above";
  EXPECT_TRUE(Near(at({0, -0.25f, 4}), {0.5f, 1, 0.5f}, 16)) << "white veil blended over green";
  EXPECT_TRUE(Near(at({-1.6f, 0, 5}), {0.2f, 0.1f, 0.3f})) << "clear colour to the left";
  EXPECT_TRUE(Near(shot.GetPixel32(5, 5), {0, 0, 1})) << "interface quad bottom-left";
  EXPECT_TRUE(Near(shot.GetPixel32(w - 5, h - 5), {0.2f, 0.1f, 0.3f})) << "top-right corner";

  // At a lower drawing resolution (dynamic resolution) the frame shrinks and the picture stays.
  host_->SetRenderResolution(w / 2, h / 2);
  host_->RunFrame();
  Texture2D small(1, 1);
  ASSERT_TRUE(host_->ReadScreen(small));
  EXPECT_EQ(small.width(), w / 2);
  EXPECT_EQ(small.height(), h / 2);
  Vector3 centre = cam->WorldToScreenPoint({0, 0.3f, 5});
  EXPECT_TRUE(Near(small.GetPixel32(static_cast<int>(centre.x), static_cast<int>(centre.y)), {0, 1, 0}));
  host_->SetRenderResolution(w, h);
  host_->RunFrame();

  // A saved screenshot holds the same picture.
  const std::string path = ::testing::TempDir() + "tidefire_shot.png";
  ASSERT_TRUE(host_->SaveScreenshot(path));
  auto file = Texture2D::LoadFromFile(path);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->GetPixel32(5, 5), shot.GetPixel32(5, 5));
  std::remove(path.c_str());
}

TEST_F(ScreenshotTest, LightShadowFogAndTextures) {
  GameObject* camGo = engine_.scene().CreateGameObject("cam");
  camGo->set_tag("MainCamera");
  auto* cam = camGo->AddComponent<Camera>();
  cam->set_backgroundColor(Color::black());
  camGo->transform()->set_position({0, 10, 0});
  camGo->transform()->set_eulerAngles({90, 0, 0});  // looking straight down, +z up the screen
  RenderSettings& rs = RenderWorld::Of(engine_).settings();
  rs.ambientSkyColor = rs.ambientGroundColor = {0.2f, 0.2f, 0.2f, 1};
  GameObject* sunGo = engine_.scene().CreateGameObject("sun");
  auto* sun = sunGo->AddComponent<Light>();
  sun->set_shadows(LightShadows::Hard);
  sun->set_shadowStrength(1.0f);
  sunGo->transform()->set_eulerAngles({60, 0, 0});  // down and towards +z, 30 degrees off vertical
  // A white lit floor with a raised black block whose shadow falls towards +z.
  GameObject* floor = CreatePrimitive(engine_.scene(), PrimitiveType::Plane);
  floor->GetComponent<MeshRenderer>()->set_sharedMaterial(Material::Create(Color::white()));
  GameObject* block = CreatePrimitive(engine_.scene(), PrimitiveType::Cube);
  block->transform()->set_position({-2, 3, 0});
  block->GetComponent<MeshRenderer>()->set_sharedMaterial(Material::Create({0, 0, 0, 1}));
  block->GetComponent<MeshRenderer>()->set_receiveShadows(false);
  // A textured quad lying on the floor: left half red, right half blue (point sampled).
  auto tex = std::make_shared<Texture2D>(2, 1);
  tex->SetPixel(0, 0, Color::red());
  tex->SetPixel(1, 0, Color::blue());
  tex->set_filterMode(FilterMode::Point);
  tex->Apply();
  auto texMat = Material::Create(Color::white(), ShaderKind::Unlit);
  texMat->set_mainTexture(tex);
  GameObject* quad = CreatePrimitive(engine_.scene(), PrimitiveType::Quad);
  quad->transform()->set_position({2.5f, 0.01f, 0});
  quad->transform()->set_eulerAngles({90, 0, 0});  // facing up
  quad->transform()->set_localScale({2, 2, 1});
  quad->GetComponent<MeshRenderer>()->set_sharedMaterial(texMat);
  // An emissive sphere with no light of its own colour.
  GameObject* ball = CreatePrimitive(engine_.scene(), PrimitiveType::Sphere);
  ball->transform()->set_position({0, 1, 3});
  auto glow = Material::Create(Color::black());
  glow->SetColor("_EmissionColor", {0, 0.8f, 0, 1});
  ball->GetComponent<MeshRenderer>()->set_sharedMaterial(glow);
  ball->GetComponent<MeshRenderer>()->set_castShadows(false);

  host_->RunFrame();
  Texture2D shot(1, 1);
  ASSERT_TRUE(host_->ReadScreen(shot));
  auto at = [&](Vector3 world) {
    Vector3 s = cam->WorldToScreenPoint(world);
    return shot.GetPixel32(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  EXPECT_TRUE(Near(at({0, 0, -3}), {1, 1, 1})) << "lit floor: light + ambient, saturated";
  // The block (x -2.5..-1.5, height 2.5..3.5) shades the floor at z 0.94..2.52; the camera sees
  // that floor past the block's edge.
  EXPECT_TRUE(Near(at({-2.0f, 0, 1.8f}), {0.2f, 0.2f, 0.2f}, 16)) << "shadowed floor gets ambient only";
  EXPECT_TRUE(Near(at({-2.0f, 0, 3.2f}), {1, 1, 1})) << "lit floor past the shadow";
  EXPECT_TRUE(Near(at({2.0f, 0.01f, 0}), {1, 0, 0})) << "texture left half";
  EXPECT_TRUE(Near(at({3.0f, 0.01f, 0}), {0, 0, 1})) << "texture right half";
  EXPECT_TRUE(Near(at({0, 1.5f, 3}), {0, 0.8f, 0})) << "emission shows without light";

  // Fog: far enough, everything takes the fog colour.
  rs.fog = true;
  rs.fogColor = {0.9f, 0.5f, 0.1f, 1};
  rs.fogStartDistance = 1;
  rs.fogEndDistance = 2;
  host_->RunFrame();
  ASSERT_TRUE(host_->ReadScreen(shot));
  EXPECT_TRUE(Near(at({0, 0, -3}), {0.9f, 0.5f, 0.1f})) << "fogged floor";
}

}  // namespace

namespace {

TEST_F(ScreenshotTest, RenderTargetsAndSprites) {
  // A camera drawing into a texture: magenta background with a white cube in the middle.
  auto target = std::make_shared<RenderTexture>(32, 32);
  GameObject* rtCamGo = engine_.scene().CreateGameObject("rtcam");
  auto* rtCam = rtCamGo->AddComponent<Camera>();
  rtCam->set_backgroundColor({1, 0, 1, 1});
  rtCam->set_targetTexture(target);
  rtCam->set_cullingMask(1 << 9);
  rtCam->set_depth(-1);  // drawn before the main camera
  Unlit(PrimitiveType::Cube, {0, 0, 3}, {0.5f, 0.5f, 0.5f}, {1, 1, 1, 1}, 9);

  // The main camera shows that texture on a quad, and a sprite beside it.
  GameObject* camGo = engine_.scene().CreateGameObject("cam");
  camGo->set_tag("MainCamera");
  auto* cam = camGo->AddComponent<Camera>();
  cam->set_backgroundColor(Color::black());
  cam->set_cullingMask(~(1 << 9));
  camGo->transform()->set_position({0, 0, -20});
  GameObject* screenQuad = Unlit(PrimitiveType::Quad, {0, 2, 0}, {3, 3, 1}, Color::white());
  screenQuad->GetComponent<MeshRenderer>()->sharedMaterial()->set_mainTexture(target);
  auto spriteTex = std::make_shared<Texture2D>(4, 4);
  spriteTex->Fill({0, 0.5f, 1, 1});
  spriteTex->Apply();
  GameObject* spriteGo = engine_.scene().CreateGameObject("sprite");
  spriteGo->transform()->set_position({0, -3, 0});
  auto* sr = spriteGo->AddComponent<SpriteRenderer>();
  sr->set_sprite(Sprite::Create(spriteTex, {0.5f, 0.5f}, 2.0f));  // 2 × 2 m
  sr->set_color({1, 1, 1, 1});

  host_->RunFrame();
  Texture2D shot(1, 1);
  ASSERT_TRUE(host_->ReadScreen(shot));
  auto at = [&](Vector3 world) {
    Vector3 s = cam->WorldToScreenPoint(world);
    return shot.GetPixel32(static_cast<int>(s.x), static_cast<int>(s.y));
  };
  EXPECT_TRUE(Near(at({-1.3f, 3.3f, 0}), {1, 0, 1})) << "render texture background on the quad";
  EXPECT_TRUE(Near(at({0, 2, 0}), {1, 1, 1})) << "the cube drawn into the texture";
  EXPECT_TRUE(Near(at({0, -3, 0}), {0, 0.5f, 1})) << "sprite";
  EXPECT_TRUE(Near(at({1.5f, -3, 0}), {0, 0, 0})) << "beside the sprite";

  Texture2D readBack(1, 1);
  ASSERT_TRUE(host_->renderer().backend().ReadTarget(*target, readBack));
  EXPECT_TRUE(Near(readBack.GetPixel32(1, 1), {1, 0, 1}));
  EXPECT_TRUE(Near(readBack.GetPixel32(16, 16), {1, 1, 1}));
  EXPECT_EQ(target->drawCount(), 1u);
}

}  // namespace
