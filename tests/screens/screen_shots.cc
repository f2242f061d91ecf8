// Renders one of the game screens over a running level and saves the frame, for the pictures of
// docs/screens.md. Builds the main scene, puts the screens of game/ui in place of the simple
// in-level screen, plays some frames, opens the asked-for screen and saves a screenshot.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "app/main_scene.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/device/device.h"
#include "engine/device/haptics.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/app_host.h"
#include "engine/render/camera.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_system.h"
#include "game/camera/camera_manager.h"
#include "game/data/data.h"
#include "game/flow/game_manager.h"
#include "game/flow/main_manager.h"
#include "game/flow/manual_coroutine.h"
#include "game/level/level_progress.h"
#include "game/ui/drone_body.h"
#include "game/ui/effect_manager.h"
#include "game/ui/game_screen_builder.h"
#include "game/ui/game_ui_manager.h"
#include "sdk/analytics/desktop_analytics.h"

// Prepares a save file, builds the main scene in a windowed host and swaps the simple in-level
// screen for the full one. It then plays until the level is running, opens the screen named on the
// command line and saves one frame as a picture. The save must be written before the scene is
// built, and the screens must be swapped before StartMainScene sets the game going. Routines
// opened here are stepped by hand, once before each frame.
int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: screen_shots regular|slim|gunlist|gunreward|skinreward|drone DATA_DIR OUT.png\n";
    return 2;
  }
  const std::string shot = argv[1];
  const std::filesystem::path dataDir = argv[2];
  std::filesystem::create_directories(dataDir / "SaveData/UserData");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before anything reads it.
  std::ofstream(dataDir / UserData::kPath)
      << R"({"canSkipGdprCheck":true,"level":2,"totalClearLevel":2,"gunTypes":[0,1,2],"gunType":1,"test0":"Ketch83Default_LevelClearAd"})";

  engine::EngineOptions o;
  o.dataPath = dataDir.string();
  o.seeded = true;
  // A fixed seed gives the same random choices on every run, which keeps the pictures comparable.
  o.seed = 7;
  engine::Engine eng(o);
  eng.Provide<engine::Device>(std::make_shared<engine::DesktopDevice>());
  eng.Provide(std::make_shared<engine::PhysicsWorld>());
  sdk::DesktopAnalytics::Install(eng);
  engine::UiSystem::Install(eng);
  std::unique_ptr<engine::AppHost> host = engine::AppHost::Create(eng, {});
  // A fallback only: a haptics service that is already installed stays in place.
  if (!eng.Get<engine::Haptics>()) eng.Provide<engine::Haptics>(std::make_shared<engine::RecordingHaptics>());

  app::MainScene scene = app::BuildMainScene(eng, false);
  GameUiManager& ui = *scene.gameUi;
  EffectManager& effect = *scene.game->effect();
  // Replace the simple screen with ours.
  for (engine::Transform* child : std::vector<engine::Transform*>(ui.transform()->children()))
    eng.scene().DestroyImmediate(child->gameObject());
  GameUiManager::Links screen = BuildGameScreens(eng.scene(), ui.gameObject(), ui, effect, scene.camera->mainCamera());
  if (shot != "slim") {
    // The regular layout in the slim slots, so the slim switch (fixed on) shows it.
    eng.scene().DestroyImmediate(screen.slim.root.get());
    screen.slim = screen.regular;
    // Passed on again because the interface manager would otherwise keep links to the slim root
    // just destroyed.
    ui.Setup(screen);
  }
  app::StartMainScene(scene);

  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) host->RunFrame();
  };
  frames(240);
  Data& data = *scene.main->data();
  std::unique_ptr<ManualCoroutine> co;
  auto step = [&](int n) {
    for (int i = 0; i < n; ++i) {
      // With no routine set, this only runs frames, as in the weapon list case.
      if (co) co->MoveNext();
      host->RunFrame();
    }
  };
  if (shot == "gunlist") {
    engine::PointerEventData e;
    // The game's own loop picks up this click and opens the list, so no routine is created here.
    ui.activeWeaponButton()->OnPointerClick(e);
    step(40);
  } else if (shot == "gunreward") {
    // Stops the level behind the window; the reward routine keeps going because it runs on
    // unscaled time.
    eng.time().set_timeScale(0);
    // Takes the shot gun out of the saved set. A gun already owned would end the routine at once,
    // with no window to photograph.
    data.user.gunTypes = {GunType::HandGun, GunType::MachineGun};
    co = std::make_unique<ManualCoroutine>(ui.CoPlayReward(data.user, RewardData::SetGun(GunType::ShotGun), false, effect));
    step(50);
  } else if (shot == "skinreward") {
    eng.time().set_timeScale(0);
    // Without a ready advertisement, the reward would be declined before its window opened.
    effect.services.rewardedReady = [] { return true; };
    co = std::make_unique<ManualCoroutine>(ui.CoPlayReward(data.user, RewardData::SetSkin("PlayerSkinTiger"), true, effect));
    step(110);
  } else if (shot == "drone") {
    DroneBody* drone = BuildDroneProp(eng.scene(), scene.root);
    co = std::make_unique<ManualCoroutine>(drone->CoDown());
    step(50);
  } else {
    frames(30);
  }
  const bool ok = host->SaveScreenshot(argv[3]);
  std::cout << (ok ? "saved " : "could not save ") << argv[3] << "\n";
  return ok ? 0 : 1;
}
