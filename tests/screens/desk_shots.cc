// Takes the desktop game's documentation pictures in a real window (run under xvfb-run):
//   desk_shots pause|loading DATA_DIR OUT.png [WIDTHxHEIGHT]
// `loading` saves a frame of the start-up loading screen; `pause` plays into the first level,
// presses Esc as a player would and saves the pause menu over the stopped game.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/game_session.h"
#include "engine/platform/input_state.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: desk_shots pause|loading DATA_DIR OUT.png [WIDTHxHEIGHT]\n";
    return 2;
  }
  const std::string shot = argv[1];
  app::GameSessionOptions o;
  o.dataDir = argv[2];
  std::filesystem::create_directories(o.dataDir);
  o.seed = 7;
  o.headless = false;
  o.pauseMenu = true;
  if (argc > 4 && std::sscanf(argv[4], "%dx%d", &o.windowWidth, &o.windowHeight) != 2) {
    std::cerr << "desk_shots: the size must be WIDTHxHEIGHT, got " << argv[4] << "\n";
    return 2;
  }
  app::GameSession session(o);
  session.Start();
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) session.RunFrame();
  };
  if (shot == "loading") {
    // Part way through start-up, which waits a second or more for the advertising SDK.
    while (session.engine().time().realtimeSinceStartup() < 0.8f) session.RunFrame();
  } else if (shot == "pause") {
    // Windowed frames follow the real clock; play until the level has begun.
    while (session.engine().time().realtimeSinceStartup() < 6.0f) session.RunFrame();
    session.host().input().InjectKey("escape", true);
    frames(2);
    session.host().input().InjectKey("escape", false);
    frames(10);
  } else {
    std::cerr << "desk_shots: unknown picture " << shot << "\n";
    return 2;
  }
  const bool ok = session.host().SaveScreenshot(argv[3]);
  std::cout << (ok ? "saved " : "could not save ") << argv[3] << "\n";
  return ok ? 0 : 1;
}
