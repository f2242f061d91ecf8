#include "app/play.h"

#include <csignal>
#include <filesystem>
#include <iostream>

#include "app/main_scene.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/physics/physics_world.h"
#include "game/level/level_file.h"
#include "sdk/analytics/desktop_analytics.h"

namespace app {

namespace {
volatile std::sig_atomic_t g_interrupted = 0;  // set by SIGINT/SIGTERM; the loop ends cleanly
void OnSignal(int) { g_interrupted = 1; }
}  // namespace

int RunPlay(const Options& options) {
  std::error_code ec;
  std::filesystem::create_directories(options.dataDir, ec);
  if (ec) {
    std::cerr << "tidefire: cannot create the data folder " << options.dataDir << ": " << ec.message() << "\n";
    return 1;
  }
  engine::Log::SetConsoleLevel(options.logLevel);
  engine::Log::SetFile(std::filesystem::path(options.dataDir) / "tidefire.log");

  engine::EngineOptions eo;
  eo.dataPath = options.dataDir;
  eo.seeded = options.seed.has_value();
  eo.seed = options.seed.value_or(0);
  engine::Engine engine(eo);
  engine.Provide<engine::Device>(std::make_shared<engine::DesktopDevice>());
  engine.Provide(std::make_shared<engine::PhysicsWorld>());
  // Analytics land in DATA/analytics.sqlite; remote values come from $TIDEFIRE_REMOTE_CONFIG or
  // DATA/remote_config.json.
  sdk::DesktopAnalytics::Install(engine);

  if (!options.headless) engine::Log::Info("No window backend in this build; running headless");
  try {
    BuildMainScene(engine);
  } catch (const LevelFileError& e) {
    engine::Log::Error("Cannot start: {}", e.what());
    std::cerr << "tidefire: " << e.what() << "\n";
    return 1;
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  const float frameTime = 1.0f / 60.0f;
  long frames = 0;
  while (!engine.quitRequested() && !g_interrupted) {
    if (options.frames && frames >= *options.frames) break;
    engine.Frame(frameTime);
    ++frames;
  }
  engine::Log::Info("Stopped after {} frames", frames);
  engine::Log::SetFile({});
  return 0;
}

}  // namespace app
