// The real wrapper over a scripted mediation SDK.
#include <algorithm>

#include "game/ads/max_sdk_wrapper.h"
#include "tests/ads/ad_fixture.h"

namespace adtest {
namespace {

TEST_F(AdFixture, RealWrapperFollowsTheSdkAndTurnsAShowOfNothingIntoALoadFailure) {
  std::vector<std::string> got;
  Tessel::MaxSdkWrapperBase::Callbacks c;
  c.OnInterstitialLoadFailed = [&] { got.push_back("InterstitialLoadFailed"); };
  c.OnRewardedLoadFailed = [&] { got.push_back("RewardedLoadFailed"); };
  c.OnBannerClicked = [&] { got.push_back("BannerClicked"); };
  c.OnRewardedReceivedReward = [&] { got.push_back("Reward"); };
  {
    Tessel::MaxSdkWrapper empty(c, *mediation, "", "int", "rew", "ban");
    EXPECT_TRUE(mediation->calls().empty()) << "no key: the SDK is never started";
    EXPECT_FALSE(empty.SdkReady());
  }
  Tessel::MaxSdkWrapper w(c, *mediation, "key", "int", "rew", "ban");
  EXPECT_EQ(mediation->calls(), (std::vector<std::string>{"SetSdkKey", "InitializeSdk"}));
  w.LoadInterstitial();
  EXPECT_EQ(mediation->Count("LoadInterstitial:int"), 0) << "nothing before the start";
  mediation->CompleteInitialization(sdk::ConsentDialogState::Unknown);
  EXPECT_TRUE(w.SdkReady());
  EXPECT_EQ(w.NeedsGdprConsent(), std::nullopt);
  w.Start();
  w.LoadRewarded();
  EXPECT_EQ(mediation->Count("LoadRewardedAd:rew"), 1);
  w.ShowInterstitial();
  w.ShowRewarded();
  EXPECT_EQ(got, (std::vector<std::string>{"InterstitialLoadFailed", "RewardedLoadFailed"}));
  mediation->SetReady("rew", true);
  EXPECT_TRUE(w.RewardedReady());
  w.ShowRewarded();
  EXPECT_EQ(mediation->Count("ShowRewardedAd:rew"), 1);
  mediation->OnRewardedAdReceivedRewardEvent.Invoke("rew", {"coin", 5});

  // A banner started again after a hide is created again; its clicks still arrive once each.
  EXPECT_FALSE(w.StartBanner());
  w.HideBanner();
  w.StartBanner();
  EXPECT_EQ(mediation->Count("CreateBanner:ban@BottomCenter"), 2);
  EXPECT_EQ(mediation->Count("SetBannerBackgroundColor:ban@white"), 2);
  mediation->OnBannerAdClickedEvent.Invoke("ban");
  EXPECT_EQ(std::count(got.begin(), got.end(), "BannerClicked"), 1);
  EXPECT_EQ(std::count(got.begin(), got.end(), "Reward"), 1);
}

TEST_F(AdFixture, ADestroyedWrapperHearsNoMoreEvents) {
  int failures = 0;
  Tessel::MaxSdkWrapperBase::Callbacks c;
  c.OnInterstitialLoadFailed = [&] { ++failures; };
  {
    Tessel::MaxSdkWrapper w(c, *mediation, "key", "int", "rew", "ban");
    mediation->CompleteInitialization(sdk::ConsentDialogState::DoesNotApply);
    w.Start();
  }
  mediation->OnInterstitialLoadFailedEvent.Invoke("int", {1});
  mediation->CompleteInitialization(sdk::ConsentDialogState::Applies);
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(mediation->OnInterstitialLoadFailedEvent.count(), 0u);
}

}  // namespace
}  // namespace adtest
