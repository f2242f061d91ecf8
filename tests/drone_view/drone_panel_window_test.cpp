// The developer panel over a real window (under Xvfb with Mesa in CI): it is drawn over the top left
// of the frame as the window shows it, not into the scene's own frame, and H hides it. Skips itself
// when no display can be opened.
#include <gtest/gtest.h>

#include <memory>

#include "app/drone_panel.h"
#include "app/drone_view.h"
#include "engine/platform/app_host.h"
#include "engine/platform/input_state.h"
#include "engine/render/texture.h"
#include "game/drone/drone_flight.h"

namespace {

float Brightness(engine::Color c) { return (c.r + c.g + c.b) / 3.0f; }

TEST(DronePanelWindow, DrawsOverTheWindowAndHHidesIt) {
  drone::FlightSettings s;
  s.seeded = true;
  s.seed = 3;
  drone::droneFlight flight(s);
  engine::AppHostOptions o;
  o.width = 640;
  o.height = 400;
  o.vsync = false;
  o.resizable = false;
  auto host = engine::AppHost::Create(flight.engine(), o);
  if (host->headless()) GTEST_SKIP() << "no display for a GL window (run under xvfb-run)";
  const app::DroneChaseCamera* chase = app::AttachDroneView(flight.engine(), flight.keys());
  ASSERT_TRUE(app::AttachDronePanel(*host, flight, chase));

  for (int i = 0; i < 5; ++i) ASSERT_TRUE(host->RunFrame());
  host->KeepNextWindowFrame();
  ASSERT_TRUE(host->RunFrame());
  const std::string shown = ::testing::TempDir() + "drone_panel_shown.png";
  ASSERT_TRUE(host->SaveWindowShot(shown));
  const auto window = engine::Texture2D::LoadFromFile(shown);
  engine::Texture2D scene(1, 1);
  ASSERT_TRUE(host->ReadScreen(scene));
  ASSERT_TRUE(window);
  ASSERT_EQ(window->width(), scene.width());
  ASSERT_EQ(window->height(), scene.height());
  // A point inside the panel (rows run bottom first) and one far from it, at the bottom right.
  const int px = 60, py = window->height() - 60;
  EXPECT_LT(Brightness(window->GetPixel(px, py)), 0.25f) << "the panel's dark background";
  EXPECT_GT(Brightness(scene.GetPixel(px, py)), 0.4f) << "the scene under it: sky or ground";
  const int qx = window->width() - 10, qy = 10;
  EXPECT_NEAR(Brightness(window->GetPixel(qx, qy)), Brightness(scene.GetPixel(qx, qy)), 0.02f);

  host->input().InjectKey("h", true);
  ASSERT_TRUE(host->RunFrame());
  host->input().InjectKey("h", false);
  host->KeepNextWindowFrame();
  ASSERT_TRUE(host->RunFrame());
  const std::string hidden = ::testing::TempDir() + "drone_panel_hidden.png";
  ASSERT_TRUE(host->SaveWindowShot(hidden));
  const auto bare = engine::Texture2D::LoadFromFile(hidden);
  ASSERT_TRUE(host->ReadScreen(scene));
  ASSERT_TRUE(bare);
  EXPECT_NEAR(Brightness(bare->GetPixel(px, py)), Brightness(scene.GetPixel(px, py)), 0.02f) << "the panel is hidden";
}

}  // namespace
