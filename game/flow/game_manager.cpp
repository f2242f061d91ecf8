#include "game/flow/game_manager.h"

#include "engine/core/log.h"
#include "game/data/data.h"

GameManager* GameManager::instance_ = nullptr;

void GameManager::Initialize(Data& data, InputManager& input, Tessel::SoundManager& sound, AdManager& ad,
                             FirebaseManager& firebase) {
  instance_ = this;
  _data = &data;
  _input = &input;
  _sound = &sound;
  _ad = &ad;
  _firebase = &firebase;
}

engine::Routine GameManager::CoStartGame(Data& data) {
  engine::Log::Info("[GameManager.CoStartGame]");
  data.game = GameData();
  gameStarted_ = true;
  while (true) co_yield nullptr;
}

void GameManager::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}
