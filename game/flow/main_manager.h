#pragma once
// The root component: starts the application in a fixed order, then every frame feeds input,
// counts play time and advances the root scheduler; every fixed step it advances physics by hand.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/fresh_on_copy.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

class Data;
class GameManager;
class InputManager;
class UiManager;
class AdManager;
class FirebaseManager;
class ManualCoroutine;
namespace Tessel {
class SoundManager;
}
namespace engine {
class Camera;
}
namespace sdk {
class InGameAds;
}

class MainManager : public engine::ComponentBase<MainManager> {
 public:
  MainManager();
  MainManager(const MainManager& other);
  ~MainManager() override;

  // The managers it starts and runs, the rendering camera (handed to the input manager) and the
  // in-game advertising service (started once at start-up).
  struct Links {
    engine::Ref<GameManager> game;
    engine::Ref<InputManager> input;
    engine::Ref<UiManager> ui;
    engine::Ref<Tessel::SoundManager> sound;
    engine::Ref<AdManager> ad;
    engine::Camera* mainCamera = nullptr;
    sdk::InGameAds* inGameAds = nullptr;
  };

  void Setup(const Links& links);

  // Sets the process culture to "en-US" (a point as decimal separator), then Initialize.
  void OnEnable() override;
  void Initialize();
  void Update() override;
  void FixedUpdate() override;

  engine::Routine CoInitialize();
  engine::Routine CoStartGame();

  Data* data() const { return _data.value.get(); }
  FirebaseManager* firebase() const { return _firebase.value.get(); }
  bool adSdkRead() const { return _adSdkRead; }

 private:
  engine::Ref<GameManager> _game;
  engine::Ref<InputManager> _input;
  engine::Ref<UiManager> _ui;
  engine::Ref<Tessel::SoundManager> _sound;
  engine::Ref<AdManager> _ad;
  engine::Camera* mainCamera = nullptr;
  sdk::InGameAds* inGameAds = nullptr;
  engine::FreshOnCopy<std::unique_ptr<Data>> _data;
  bool _adSdkRead = false;
  engine::FreshOnCopy<std::unique_ptr<FirebaseManager>> _firebase;
  engine::FreshOnCopy<std::unique_ptr<ManualCoroutine>> _coroutine;
};
