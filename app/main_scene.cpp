#include "app/main_scene.h"

#include "game/ads/ad_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/main_manager.h"
#include "game/flow/ui_manager.h"
#include "game/input/input_manager.h"
#include "game/support/sound_manager.h"
#include "sdk/ingame_ads/in_game_ads.h"

namespace app {

MainScene BuildMainScene(engine::Engine& engine, bool start) {
  engine::Scene& scene = engine.scene();
  if (!engine.Get<sdk::InGameAds>()) engine.Provide<sdk::InGameAds>(std::make_shared<sdk::DesktopInGameAds>());

  engine::GameObject* root = scene.CreateGameObject("MainManager");
  root->SetActive(false);  // like a scene load: everything is in place before anything starts

  engine::GameObject* uiRoot = scene.CreateGameObject("UiManager", root->transform());
  auto* ui = uiRoot->AddComponent<UiManager>();
  engine::GameObject* black = scene.CreateGameObject("Black", uiRoot->transform());
  engine::GameObject* gdprRoot = scene.CreateGameObject("GdprRoot", uiRoot->transform());
  black->SetActive(false);
  gdprRoot->SetActive(false);
  ui->black = black;
  ui->gdprRoot = gdprRoot;

  auto* input = scene.CreateGameObject("InputManager", root->transform())->AddComponent<InputManager>();
  auto* sound = scene.CreateGameObject("SoundManager", root->transform())->AddComponent<Tessel::SoundManager>();
  auto* ad = scene.CreateGameObject("AdManager", root->transform())->AddComponent<AdManager>();
  auto* game = scene.CreateGameObject("GameManager", root->transform())->AddComponent<GameManager>();

  auto* main = root->AddComponent<MainManager>();
  main->_game = game;
  main->_input = input;
  main->_ui = ui;
  main->_sound = sound;
  main->_ad = ad;
  main->inGameAds = engine.Get<sdk::InGameAds>();

  MainScene built{root, main, game, ad, ui, input};
  if (start) StartMainScene(built);
  return built;
}

void StartMainScene(const MainScene& scene) { scene.root->SetActive(true); }

}  // namespace app
