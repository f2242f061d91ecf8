#pragma once
// Builds the game's main scene: the root object with every manager wired as start-up expects.
#include "engine/core/engine.h"

class MainManager;

namespace app {

struct MainScene {
  MainManager* main = nullptr;
};

// Creates the scene objects inactive, wires them, then activates the root, which starts the game.
MainScene BuildMainScene(engine::Engine& engine);

}  // namespace app
