#pragma once
// Builds the game's main scene: the root object with every manager wired as start-up expects.
#include "engine/core/engine.h"

class MainManager;
class GameManager;
class AdManager;
class UiManager;
class InputManager;

namespace app {

struct MainScene {
  engine::GameObject* root = nullptr;
  MainManager* main = nullptr;
  GameManager* game = nullptr;
  AdManager* ad = nullptr;
  UiManager* ui = nullptr;
  InputManager* input = nullptr;
};

// Creates the scene objects, wires them and, when `start`, activates the root, which starts the
// game. Without `start` everything waits inactive for StartMainScene.
MainScene BuildMainScene(engine::Engine& engine, bool start = true);
void StartMainScene(const MainScene& scene);

}  // namespace app
