// The pause menu as drawn in a real window (under Xvfb with Mesa): its buttons in their colours
// over the dimmed game, and the game undimmed once it closes. Skips itself without a display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/platform/app_host.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/ui/pause_menu.h"

namespace {

::testing::AssertionResult Near(engine::Color32 got, engine::Color want, int tol = 14) {
  // Colours are compared in 8-bit steps, channel by channel, without alpha. At the default
  // tolerance a wanted 1.0 is 255 and passes from 241 up.
  const engine::Color32 w = want.ToColor32();
  auto d = [](int a, int b) { return a > b ? a - b : b - a; };
  if (d(got.r, w.r) <= tol && d(got.g, w.g) <= tol && d(got.b, w.b) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ") want ("
                                       << int(w.r) << "," << int(w.g) << "," << int(w.b) << ")";
}

TEST(PauseMenuPicture, ButtonsOverTheDimmedGameThenTheGameAgain) {
  engine::Engine e;
  engine::UiSystem::Install(e);
  engine::AppHostOptions o;
  o.width = 270;
  o.height = 480;
  o.vsync = false;
  o.resizable = false;
  std::unique_ptr<engine::AppHost> host = engine::AppHost::Create(e, o);
  if (host->headless()) GTEST_SKIP() << "no display for a GL window (run under xvfb-run)";
  const engine::Color sky(0.5f, 0.8f, 1.0f);
  engine::GameObject* cam = e.scene().CreateGameObject("Camera");
  cam->AddComponent<engine::Camera>()->set_backgroundColor(sky);

  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tidefire-picture-" + std::to_string(::getpid()));
  PauseMenuOptions po;
  // A folder of this process alone keeps the menu away from real settings and from other runs; it
  // is removed at the end.
  po.settingsFolder = dir;
  auto menu = PauseMenu::Install(e, po, Settings{});
  menu->Open();
  host->RunFrame();
  host->RunFrame();
  engine::Texture2D shot(1, 1);
  ASSERT_TRUE(host->ReadScreen(shot));
  // Reads the last captured shot, halfway across the control and at 0.8 of its height, away from a
  // label in the middle. A rect at (10, 20) of 100 by 50 gives pixel (60, 60). This takes the UI's
  // world units to be screen pixels.
  auto centre = [&](const char* path) {
    engine::Transform* t = menu->root()->transform()->Find(std::string("Panel/") + path);
    const engine::Rect r = t->gameObject()->GetComponent<engine::RectTransform>()->worldRect();
    return shot.GetPixel32(static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height * 0.8f));
  };
  EXPECT_TRUE(Near(centre("Resume"), {0.30f, 0.74f, 0.36f})) << "green Resume";
  EXPECT_TRUE(Near(centre("Quit"), {0.84f, 0.30f, 0.30f})) << "red Quit";
  EXPECT_TRUE(Near(centre("Mute"), {0.22f, 0.46f, 0.82f})) << "blue Mute";
  // A corner pixel, outside the panel, shows the dimming alone: each sky channel at 0.45 of its
  // value, so (0.225, 0.36, 0.45).
  EXPECT_TRUE(Near(shot.GetPixel32(3, 3), {sky.r * 0.45f, sky.g * 0.45f, sky.b * 0.45f})) << "the game dimmed";

  menu->Close();
  host->RunFrame();
  // The same texture is filled again, so the pixels of the open menu are gone from here on.
  ASSERT_TRUE(host->ReadScreen(shot));
  EXPECT_TRUE(Near(shot.GetPixel32(3, 3), sky)) << "the game again";
  // The middle of the 270 by 480 window.
  EXPECT_TRUE(Near(shot.GetPixel32(135, 240), sky)) << "no menu left";
  std::filesystem::remove_all(dir);
}

}  // namespace
