#pragma once
// Owns the game's managers and runs the game: an endless sequence of levels.
// (Start-up stand-in: initialisation and the game routine's start; the level loop comes with the world.)
#include "engine/core/component.h"
#include "engine/core/routine.h"

class Data;
class InputManager;
class AdManager;
class FirebaseManager;
namespace Tessel {
class SoundManager;
}

class GameManager : public engine::ComponentBase<GameManager> {
 public:
  void Initialize(Data& data, InputManager& input, Tessel::SoundManager& sound, AdManager& ad,
                  FirebaseManager& firebase);
  // Logs, starts a new run and never ends.
  engine::Routine CoStartGame(Data& data);

  // The one game manager, set by Initialize; cleared when it is destroyed.
  static GameManager* instance() { return instance_; }
  Data* data() const { return _data; }
  Tessel::SoundManager* sound() const { return _sound; }
  AdManager* ad() const { return _ad; }
  bool initialized() const { return _data != nullptr; }
  bool gameStarted() const { return gameStarted_; }

  void OnDestroy() override;

 private:
  Data* _data = nullptr;
  InputManager* _input = nullptr;
  Tessel::SoundManager* _sound = nullptr;
  AdManager* _ad = nullptr;
  FirebaseManager* _firebase = nullptr;
  bool gameStarted_ = false;

  static GameManager* instance_;  // shared: the one game manager of the scene
};
