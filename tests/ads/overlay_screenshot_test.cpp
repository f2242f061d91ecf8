// The dummy's overlay as the real renderer draws it (under Xvfb with Mesa): a red, half-transparent
// rectangle over the middle of the screen for a full-screen advertisement and a strip along the
// bottom for the banner, on top of the scene. Skips itself when no display can be opened.
// With TIDEFIRE_SCREENSHOT_DIR set, the frames are also saved there as PNG files.
#include <cstdlib>

#include "engine/platform/app_host.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/ui/ui_system.h"
#include "game/ads/max_sdk_wrapper_dummy.h"
#include "tests/ads/ad_fixture.h"

namespace adtest {
namespace {

::testing::AssertionResult Near(engine::Color32 got, engine::Color want, int tol = 14) {
  const engine::Color32 w = want.ToColor32();
  auto d = [](int a, int b) { return a > b ? a - b : b - a; };
  if (d(got.r, w.r) <= tol && d(got.g, w.g) <= tol && d(got.b, w.b) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ") want ("
                                       << int(w.r) << "," << int(w.g) << "," << int(w.b) << ")";
}

TEST_F(AdFixture, DummyOverlayIsDrawnOnTopAndHalfTransparent) {
  // Without a display there is nothing to draw into (and the window system's failed start-up
  // would only leave noise behind).
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  engine::UiSystem::Install(*eng);
  engine::AppHostOptions o;
  o.vsync = false;
  o.resizable = false;
  auto host = engine::AppHost::Create(*eng, o);
  if (host->headless()) GTEST_SKIP() << "no display for a GL window (run under xvfb-run)";
  const engine::Color sky{0.2f, 0.6f, 1.0f, 1};
  engine::GameObject* camGo = eng->scene().CreateGameObject("cam");
  camGo->set_tag("MainCamera");
  camGo->AddComponent<engine::Camera>()->set_backgroundColor(sky);

  Tessel::MaxSdkWrapperDummy dummy(*eng, {}, nullptr, false, [] { return 0.0f; });
  dummy.Start();
  dummy.StartBanner();
  dummy.adImage()->set_enabled(true);  // as while a full-screen advertisement is on screen
  host->RunFrame();
  host->RunFrame();

  engine::Texture2D frame(1, 1);
  ASSERT_TRUE(host->ReadScreen(frame));
  const int w = frame.width(), h = frame.height();
  const engine::Color over = engine::Color::Lerp(sky, {1, 0, 0, 1}, 0.5f);
  EXPECT_TRUE(Near(frame.GetPixel32(w / 2, h / 2), over)) << "middle";
  EXPECT_TRUE(Near(frame.GetPixel32(w / 2, h / 20), over)) << "banner strip";
  EXPECT_TRUE(Near(frame.GetPixel32(w / 20, h / 2), sky)) << "left margin, outside both";
  EXPECT_TRUE(Near(frame.GetPixel32(w / 2, h * 19 / 20), sky)) << "top margin";
  if (const char* out = std::getenv("TIDEFIRE_SCREENSHOT_DIR"))
    host->SaveScreenshot(std::string(out) + "/dummy_overlay.png");

  dummy.adImage()->set_enabled(false);
  dummy.HideBanner();
  host->RunFrame();
  ASSERT_TRUE(host->ReadScreen(frame));
  EXPECT_TRUE(Near(frame.GetPixel32(w / 2, h / 2), sky)) << "gone when disabled";
  EXPECT_TRUE(Near(frame.GetPixel32(w / 2, h / 20), sky));
}

}  // namespace
}  // namespace adtest
