#include "app/game_session.h"

#include <sched.h>

#include <thread>

#include "engine/device/device.h"
#include "engine/device/haptics.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/ui_system.h"
#include "game/debug/debug_manager.h"
#include "game/flow/game_manager.h"
#include "game/level/level_asset_manager.h"
#include "game/support/fps_view.h"
#include "game/support/sound_manager.h"
#include "game/ui/pause_menu.h"
#include "sdk/analytics/desktop_analytics.h"

namespace app {

int PlaySolverThreads() {
  // Each solver thread needs a core of its own beside the audio and service threads' share; past
  // three, a step's islands (a handful with work, the heaviest about a quarter of the rows) leave
  // a further thread nothing to take.
  cpu_set_t usable;
  CPU_ZERO(&usable);
  const int cores = sched_getaffinity(0, sizeof usable, &usable) == 0 ? CPU_COUNT(&usable)
                                                                     : static_cast<int>(std::thread::hardware_concurrency());
  return cores >= 4 ? 3 : cores >= 3 ? 2 : 1;
}

GameSession::GameSession(const GameSessionOptions& options) : options_(options) {
  engine::EngineOptions eo;
  eo.dataPath = options.dataDir;
  eo.seeded = options.seed.has_value();
  eo.seed = options.seed.value_or(0);
  eo.simulatedClock = options.headless;
  engine_ = std::make_unique<engine::Engine>(eo);
  engine::Engine& e = *engine_;
  e.Provide<engine::Device>(std::make_shared<engine::DesktopDevice>());
  auto physics = std::make_shared<engine::PhysicsWorld>();
  physics->set_solverThreads(options.solverThreads);
  e.Provide(physics);
  sdk::DesktopAnalytics::Install(e, options.remoteValues);
  // The UI is installed before the host so that its draw list is built before the frame is drawn.
  engine::UiSystem::Install(e);
  engine::AppHostOptions hostOptions;
  hostOptions.headless = options.headless;
  if (options.pauseMenu) settings_ = Settings::Load(options.dataDir);
  hostOptions.fullscreen = options.fullscreen || settings_.fullscreen;
  if (options.windowWidth > 0 && options.windowHeight > 0) {
    hostOptions.width = options.windowWidth;
    hostOptions.height = options.windowHeight;
  }
  host_ = engine::AppHost::Create(e, hostOptions);
  if (!e.Get<engine::Haptics>()) e.Provide<engine::Haptics>(std::make_shared<engine::RecordingHaptics>());
}

GameSession::~GameSession() {
  // The host goes first, then the engine with its scene and services.
  host_.reset();
  engine_.reset();
}

void GameSession::Build() {
  if (built_) return;
  scene_ = BuildMainScene(*engine_, false);
  built_ = true;
  if (!options_.levelSet.empty()) {
    bool known = false;
    for (const auto& c : scene_.levelAsset->constants()) known = known || c.名前 == options_.levelSet;
    if (!known) throw UnknownLevelSet(options_.levelSet);
    scene_.levelAsset->set_overrideConstantName(options_.levelSet);
  }
  if (DebugManager* debug = scene_.game->debug()) debug->set_developmentBuild(options_.dev);
  if (options_.dev) Tessel::AddFpsView(engine_->scene(), nullptr);  // the frame-rate readout, top left
  if (options_.pauseMenu) {
    engine::AppHost* host = host_.get();
    PauseMenuOptions po;
    po.settingsFolder = options_.dataDir;
    po.sound = scene_.sound;
    po.setFullscreen = [host](bool on) { return host->SetFullscreen(on); };
    po.fullscreen = host_->fullscreen();
    po.devKeys = options_.dev;
    PauseMenu::Install(*engine_, po, settings_);
  }
}

void GameSession::Start() {
  Build();
  StartMainScene(scene_);
}

}  // namespace app
