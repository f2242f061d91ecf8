#include "game/data/data.h"

#include "engine/core/engine.h"

void AdData::StartLevel(const UserData& user) {
  interstitial = true;
  if (prevRewardAd) {
    interstitial = false;
    prevRewardAd = false;
  }
  engine::Random& random = engine::Engine::Current().random();
  if (user.testAd12) interstitial = random.Range(0.0f, 2.0f) < 1.0f;
  if (user.testAd23) interstitial = random.Range(0.0f, 3.0f) < 2.0f;
}

Data::Data() : constant(Constant::Shared()), user(UserData::Load()) {}

void Data::StartLevel(int levelMax) {
  if (user.level >= levelMax) user.level = 0;
  user.totalStartLevel += 1;
  user.Save();
  game.StartLevel(user);
}
