#pragma once
// One game in one engine: the services the game needs, a host (a window, or headless on the
// simulated clock) and the main scene. Play, the autoplay's idle control and every balance
// attempt set the game up through this one piece, so they play the same game.
//
// Construction makes the engine, its services and the host; hooks added to the engine after it
// (a bot's, say) run after the input state and the event system in each frame. Build() then makes
// the main scene, inactive, and Start() starts it.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/main_scene.h"
#include "engine/core/engine.h"
#include "engine/platform/app_host.h"
#include "game/data/settings.h"

namespace app {

// The chosen level set is not among the loaded sets.
class UnknownLevelSet : public std::runtime_error {
 public:
  explicit UnknownLevelSet(const std::string& name) : std::runtime_error("no level set named '" + name + "'") {}
};

struct GameSessionOptions {
  std::string dataDir;                  // the engine's private storage folder
  std::optional<std::uint32_t> seed;    // nothing: seeded from the clock
  bool headless = true;
  // Analytics are recorded into DATA/analytics.sqlite. The desktop service would take remote values
  // from this file (when empty from $TIDEFIRE_REMOTE_CONFIG or DATA/remote_config.json), but the
  // game's analytics never fetch remote values: a game run opens neither that file nor the
  // remote-configuration cache.
  std::string remoteValues;
  bool dev = false;                     // development features (debug menu and keys, frame-rate readout)
  std::string levelSet;                 // empty: the experiment group's set
  // The desktop game: settings from DATA/settings.json and the pause menu (Esc, focus loss, F11).
  bool pauseMenu = false;
  bool fullscreen = false;              // start full screen (also when the settings say so)
  int windowWidth = 0;                  // the window's size in points; 0: the default
  int windowHeight = 0;
  // Threads that solve each physics step (engine::PhysicsWorld::set_solverThreads). Play is the same
  // for any count; runs that play many sessions at once keep one.
  int solverThreads = 1;
};

// The solver threads of a game played on its own: three where the process may use four cores or
// more, two where it may use three, else one.
int PlaySolverThreads();

class GameSession {
 public:
  explicit GameSession(const GameSessionOptions& options);
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // Builds the main scene from the assets' level sets; raises LevelFileError for a bad level file
  // and UnknownLevelSet for a level set that is not there.
  void Build();
  // Starts the built scene (builds it first when needed).
  void Start();

  engine::Engine& engine() { return *engine_; }
  engine::AppHost& host() { return *host_; }
  const MainScene& scene() const { return scene_; }
  // One frame through the host; false once the window is closed or the engine quits.
  bool RunFrame() { return host_->RunFrame(); }

 private:
  GameSessionOptions options_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::AppHost> host_;
  MainScene scene_;
  Settings settings_;
  bool built_ = false;
};

}  // namespace app
