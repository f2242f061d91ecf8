#pragma once
// Builds the game's main scene: the root object with every manager wired as start-up expects.
#include "engine/core/engine.h"

class MainManager;
class GameManager;
class AdManager;
class UiManager;
class InputManager;
class CameraManager;
class LevelManager;
class LevelAssetManager;
class PlayerManager;
class GameUiManager;
namespace Tessel {
class SoundManager;
}

namespace app {

struct MainScene {
  engine::GameObject* root = nullptr;
  MainManager* main = nullptr;
  GameManager* game = nullptr;
  AdManager* ad = nullptr;
  UiManager* ui = nullptr;
  InputManager* input = nullptr;
  CameraManager* camera = nullptr;
  LevelManager* level = nullptr;
  LevelAssetManager* levelAsset = nullptr;
  PlayerManager* player = nullptr;
  GameUiManager* gameUi = nullptr;
  Tessel::SoundManager* sound = nullptr;
};

// Creates the scene objects (the level sets from assets/levels included), wires them and, when
// `start`, activates the root, which starts the game. Without `start` everything waits inactive
// for StartMainScene. A bad level file raises LevelFileError before anything starts.
MainScene BuildMainScene(engine::Engine& engine, bool start = true);
void StartMainScene(const MainScene& scene);

}  // namespace app
