// The screen and renderer sides of the support services: the drawing resolution through the host,
// the loading gauge's bar and the noise key.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/app_host.h"
#include "engine/platform/input_state.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"
#include "game/support/drawing_resolution_host.h"
#include "game/support/loading_logo.h"
#include "game/support/loading_logo_view.h"
#include "game/support/noise_maker.h"
#include "game/support/noise_maker_key.h"

namespace {

// Builds a host that needs no window. Callers declare the engine before the host, so the host is
// destroyed first.
std::unique_ptr<engine::AppHost> Headless(engine::Engine& e, int w, int h) {
  engine::AppHostOptions o;
  o.headless = true;
  o.width = w;
  o.height = h;
  return engine::AppHost::Create(e, o);
}

TEST(HostDrawingResolutionTest, ASlowMeasurementLowersTheHostsDrawingResolution) {
  engine::Engine e;
  auto host = Headless(e, 1080, 1920);
  Tessel::HostDrawingResolution resolution(*host);
  Tessel::FrameRateWatcher watcher(resolution);
  // The target is 60 frames per second, but the frames fed below last 1/30 s, so the measurement
  // sees half the wanted rate.
  watcher.PrepareSetResolution(60);
  for (int i = 0; i < 60; ++i) watcher.Update(1.0f / 30, 1.0f / 30);
  // Half the rate halves the pixel count, so each side shrinks by the square root of 0.5: 1080
  // becomes 763.7, rounded to 764, and 1920 becomes 1358.
  EXPECT_EQ(host->renderWidth(), 764);
  EXPECT_EQ(host->renderHeight(), 1358);
  EXPECT_EQ(host->screenWidth(), 1080) << "the window keeps its size";
  watcher.RestoreResolution();
  EXPECT_EQ(host->renderWidth(), 1080);
  EXPECT_EQ(host->renderHeight(), 1920);
}

TEST(HostDrawingResolutionTest, TheGuardMeasuresOnceAfterItsWarmUp) {
  engine::Engine e;
  auto host = Headless(e, 1080, 1920);
  Tessel::FrameRateGuard* guard = Tessel::AddFrameRateGuard(e.scene(), *host);
  // Short counts keep the test quick; they are set before the first frame runs.
  guard->warmUpFrames = 5;
  guard->measureFrames = 30;
  for (int i = 0; i < 5; ++i) host->RunFrame();
  // The timer holds the full 30 right after the warm-up, so the measurement is armed but has not
  // counted a frame yet.
  EXPECT_EQ(guard->watcher()->setResolutionFrameTimer(), 30);
  for (int i = 0; i < 40; ++i) host->RunFrame();
  // 60 frames per second: measured, nothing to lower.
  EXPECT_EQ(guard->watcher()->setResolutionFrameTimer(), 0);
  EXPECT_EQ(host->renderWidth(), 1080);
}

TEST(LoadingLogoViewTest, TheBarFollowsTheGauge) {
  engine::Engine e;
  engine::GameObject* canvas = e.scene().CreateGameObject("Canvas");
  Tessel::LoadingLogo* logo = Tessel::AddLoadingLogo(e.scene(), canvas);
  logo->Init(0);  // counts as one step
  engine::RectTransform* bar = logo->gaugeTransform.get();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->rect().width, 0);
  logo->Next();
  // Ten seconds of frames, since the gauge approaches its full length gradually and the check
  // below allows a gap of 1.
  for (int i = 0; i < 600; ++i) e.Frame(1.0f / 60);
  EXPECT_NEAR(logo->gaugeWidth(), logo->gaugeLength, 1.0f);
  EXPECT_FLOAT_EQ(bar->rect().width, logo->gaugeWidth());
  // A new Init empties the bar at once, with no frame in between.
  logo->Init(4);
  EXPECT_EQ(bar->rect().width, 0);
}

TEST(NoiseMakerKeyTest, SpaceFillsTheFogMaterialsNoiseTexture) {
  engine::Engine e;
  engine::InputState& input = engine::InputState::Install(e);
  engine::GameObject* go = e.scene().CreateGameObject("Fog");
  auto* maker = go->AddComponent<NoiseMaker>();
  maker->size = 16;
  maker->height = 8;
  auto* key = go->AddComponent<NoiseMakerKey>();
  key->fogMat = engine::Material::Create({1, 1, 1, 1});
  // A frame without the key must not create a texture.
  e.Frame(1.0f / 60);
  EXPECT_EQ(key->texture(), nullptr);
  input.InjectKey("space", true);
  e.Frame(1.0f / 60);
  ASSERT_NE(key->texture(), nullptr);
  // The maker's size sets both width and depth, while its height is separate: 16 x 8 x 16.
  EXPECT_EQ(key->texture()->width(), 16);
  EXPECT_EQ(key->texture()->height(), 8);
  EXPECT_EQ(key->texture()->depth(), 16);
  EXPECT_EQ(key->texture()->values(), maker->tex3D()->texels);
  // Compares pointers: the material must hold the very texture the key component made.
  EXPECT_EQ(key->fogMat->GetTexture("_Noise"), key->texture());
}

}  // namespace
