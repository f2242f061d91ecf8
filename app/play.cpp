#include "app/play.h"

#include <csignal>
#include <filesystem>
#include <iostream>

#include "app/main_scene.h"
#include "app/run_setup.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/device/haptics.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/app_host.h"
#include "engine/ui/ui_system.h"
#include "game/debug/autoplay.h"
#include "game/debug/debug_manager.h"
#include "game/flow/game_manager.h"
#include "game/level/level_asset_manager.h"
#include "game/support/fps_view.h"
#include "game/level/level_file.h"
#include "sdk/analytics/desktop_analytics.h"

namespace app {

namespace {
volatile std::sig_atomic_t g_interrupted = 0;  // set by SIGINT/SIGTERM; the loop ends cleanly
void OnSignal(int) { g_interrupted = 1; }
}  // namespace

int RunPlay(const Options& options) {
  if (!PrepareDataFolder(options, "tidefire.log")) return 1;
  engine::Engine engine(EngineOptionsFor(options));
  engine.Provide<engine::Device>(std::make_shared<engine::DesktopDevice>());
  engine.Provide(std::make_shared<engine::PhysicsWorld>());
  // Analytics land in DATA/analytics.sqlite; remote values come from $TIDEFIRE_REMOTE_CONFIG or
  // DATA/remote_config.json.
  sdk::DesktopAnalytics::Install(engine);

  // The UI is installed before the host so that its draw list is built before the frame is drawn.
  engine::UiSystem::Install(engine);
  engine::AppHostOptions hostOptions;
  hostOptions.headless = options.headless;
  std::unique_ptr<engine::AppHost> host = engine::AppHost::Create(engine, hostOptions);
  if (!engine.Get<engine::Haptics>()) engine.Provide<engine::Haptics>(std::make_shared<engine::RecordingHaptics>());
  std::shared_ptr<Autoplay> bot;
  if (options.autoplay) bot = InstallAutoplay(engine, options.levels.value_or(60));
  GameManager* game = nullptr;
  try {
    MainScene scene = BuildMainScene(engine, false);
    game = scene.game;
    if (!options.levelSet.empty()) {
      bool known = false;
      for (const auto& c : scene.levelAsset->constants()) known = known || c.名前 == options.levelSet;
      if (!known) {
        std::cerr << "tidefire: no level set named '" << options.levelSet << "'\n";
        return 2;
      }
      scene.levelAsset->set_overrideConstantName(options.levelSet);
    }
    if (DebugManager* debug = scene.game->debug()) debug->set_developmentBuild(options.dev);
    if (options.dev) Tessel::AddFpsView(engine.scene(), nullptr);  // the frame-rate readout, top left
    StartMainScene(scene);
  } catch (const LevelFileError& e) {
    engine::Log::Error("Cannot start: {}", e.what());
    std::cerr << "tidefire: " << e.what() << "\n";
    return 1;
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  long frames = 0;
  while (!g_interrupted) {
    if (options.frames && frames >= *options.frames) break;
    if (bot && bot->done()) break;
    if (!bot && options.levels && game && game->levelsEnded() >= *options.levels) break;
    if (!host->RunFrame()) break;
    ++frames;
  }
  engine::Log::Info("Stopped after {} frames", frames);
  if (bot) {
    std::cout << bot->Summary() << "\n";
    if (!options.report.empty() && !bot->WriteReport(options.report)) {
      std::cerr << "tidefire: could not write the report " << options.report << "\n";
      return 1;
    }
  }
  if (!options.screenshot.empty()) {
    if (host->SaveScreenshot(options.screenshot)) {
      engine::Log::Info("Screenshot saved to {}", options.screenshot);
    } else {
      std::cerr << "tidefire: could not save the screenshot to " << options.screenshot << "\n";
      return 1;
    }
  }
  engine::Log::SetFile({});
  return 0;
}

}  // namespace app
