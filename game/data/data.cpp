/*
 * Builds the state graph and does the bookkeeping of a level start.
 */
#include "game/data/data.h"

#include "engine/core/random.h"

void AdData::StartLevel(const UserData& user, engine::Random& random) {
  interstitial = true;
  // A watched reward is spent here: it holds back one level's interstitial, unless a test flag
  // below draws again.
  if (prevRewardAd) {
    interstitial = false;
    prevRewardAd = false;
  }
  if (user.testAd12) interstitial = random.Range(0.0f, 2.0f) < 1.0f;
  if (user.testAd23) interstitial = random.Range(0.0f, 3.0f) < 2.0f;
}

Data::Data() : constant(Constant::Shared()), user(UserData::Load()) {}

void Data::StartLevel(int levelMax, engine::Random& random) {
  if (user.level >= levelMax) user.level = 0;
  UserData::CountOne(user.totalStartLevel);
  user.Save();
  game.StartLevel(user, random);
}
