// The real wrapper over a scripted mediation SDK.
#include <algorithm>

#include "game/ads/max_sdk_wrapper.h"
#include "tests/ads/ad_fixture.h"

namespace adtest {
namespace {

// Drives the real wrapper against a scripted mediation object: the tests raise SDK events by hand
// and read back the calls it recorded. A wrapper is built with callbacks, the SDK, a key and three
// unit ids; the usual order is construct, complete the initialisation, Start, then load or show.
// SDK events come back through the callbacks, which append to a list or count. The time-out test
// adds a clock it moves itself, and one test goes through AdManager on an engine that was given no
// mediation service.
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
  // An unknown consent state gives an empty optional, not false, so "no answer yet" stays distinct
  // from "no consent needed".
  EXPECT_EQ(w.NeedsGdprConsent(), std::nullopt);
  w.Start();
  w.LoadRewarded();
  EXPECT_EQ(mediation->Count("LoadRewardedAd:rew"), 1);
  // The rewarded load was requested but its unit was never marked ready; a request alone is not
  // enough to show.
  w.ShowInterstitial();
  w.ShowRewarded();
  EXPECT_EQ(got, (std::vector<std::string>{"InterstitialLoadFailed", "RewardedLoadFailed"}));
  mediation->SetReady("rew", true);
  EXPECT_TRUE(w.RewardedReady());
  w.ShowRewarded();
  // Two ShowRewarded calls but one recorded: the first, made before the unit was ready, never
  // reached the SDK.
  EXPECT_EQ(mediation->Count("ShowRewardedAd:rew"), 1);
  mediation->OnRewardedAdReceivedRewardEvent.Invoke("rew", {"coin", 5});

  // A banner started again after a hide is created again; its clicks still arrive once each.
  EXPECT_FALSE(w.StartBanner());
  w.HideBanner();
  w.StartBanner();
  EXPECT_EQ(mediation->Count("CreateBanner:ban@BottomCenter"), 2);
  EXPECT_EQ(mediation->Count("SetBannerBackgroundColor:ban@white"), 2);
  mediation->OnBannerAdClickedEvent.Invoke("ban");
  // The banner was started twice, so a handler subscribed per start would make this 2.
  EXPECT_EQ(std::count(got.begin(), got.end(), "BannerClicked"), 1);
  EXPECT_EQ(std::count(got.begin(), got.end(), "Reward"), 1);
}

TEST_F(AdFixture, RealWrapperGivesUpOnAnSdkThatNeverInitialises) {
  double now = 100;
  // The clock reads now through a reference, so the test moves time by assignment. Built at 100
  // with a limit of 10, the wrapper runs out at 110.
  Tessel::MaxSdkWrapper::InitTimeout timeout{[&] { return now; }, 10};
  Tessel::MaxSdkWrapper w({}, *mediation, "key", "int", "rew", "ban", timeout);
  engine::LogCapture log;
  now = 109.9;
  EXPECT_FALSE(w.SdkFailed());
  EXPECT_FALSE(w.SdkReady());
  // 110 - 100 = 10 exactly: reaching the limit already counts as failed, while 9.9 above did not.
  now = 110;
  EXPECT_TRUE(w.SdkFailed());
  EXPECT_TRUE(w.SdkFailed());
  int lines = 0;
  for (const auto& l : log.lines()) lines += l.text.find("did not initialise within 10 s") != std::string::npos;
  EXPECT_EQ(lines, 1) << "one line, however often it is asked";
  // A late answer changes nothing: the run stays without advertisements.
  mediation->CompleteInitialization(sdk::ConsentDialogState::DoesNotApply);
  EXPECT_FALSE(w.SdkReady());
  EXPECT_TRUE(w.SdkFailed());

  // Initialised in time: never failed, whatever the clock says later.
  now = 0;
  // The waiting time is measured from construction, so the clock is set back before this wrapper
  // is built.
  Tessel::MaxSdkWrapper ok({}, *mediation, "key", "int", "rew", "ban", timeout);
  mediation->CompleteInitialization(sdk::ConsentDialogState::DoesNotApply);
  now = 1000;
  EXPECT_TRUE(ok.SdkReady());
  EXPECT_FALSE(ok.SdkFailed());
}

// A complete key file on a platform without a mediation service: the manager stops waiting after
// its time-out, with one log line and no error, and the game goes on without advertisements.
TEST_F(AdFixture, KeysWithoutAMediationServiceLetTheGamePlayOnWithoutAdvertisements) {
  // The engine is replaced by one that gets a device and attribution but no mediation, and the old
  // one is destroyed before the new one exists.
  eng.reset();
  engine::EngineOptions o;
  o.dataPath = dir.string();
  o.seeded = true;
  eng = std::make_unique<engine::Engine>(o);
  eng->Provide<engine::Device>(device);
  eng->Provide<sdk::AttributionService>(attribution);
  WriteKeys();
  engine::LogCapture log;
  Create();
  // Dividing by 0.1 counts the time-out in frames of 0.1 s. The run stops two frames short, and
  // the four frames below cross the limit.
  Frames(static_cast<int>(AdManager::kInitTimeoutWithoutService / 0.1) - 2);
  EXPECT_FALSE(ad->SdkReady()) << "still waiting within the time-out";
  Frames(4);
  // Ready here means that the waiting is over, not that an SDK runs: StartAd below still answers
  // SdkNotReady.
  EXPECT_TRUE(ad->SdkReady());
  EXPECT_EQ(ad->NeedsGdprConsent(), GdprConsent::Undecided);
  EXPECT_EQ(ad->StartAd(false), AdManager::ErrorType::SdkNotReady);
  Runner show = Run(ad->CoShowInterstitial({}));
  EXPECT_FALSE(show.running);
  EXPECT_EQ(ad->LastError(), AdManager::ErrorType::NotInitiailized);
  EXPECT_EQ(ad->StartBanner(), AdManager::ErrorType::NotInitiailized);
  int lines = 0;
  for (const auto& l : log.lines()) {
    EXPECT_NE(l.level, engine::LogLevel::Error) << l.text;
    lines += l.text.find("did not initialise") != std::string::npos;
  }
  EXPECT_EQ(lines, 1);
}

TEST_F(AdFixture, ADestroyedWrapperHearsNoMoreEvents) {
  int failures = 0;
  Tessel::MaxSdkWrapperBase::Callbacks c;
  c.OnInterstitialLoadFailed = [&] { ++failures; };
  {
    // The inner block ends the wrapper's life before the events below are raised; a handler left
    // behind would reach into a destroyed object.
    Tessel::MaxSdkWrapper w(c, *mediation, "key", "int", "rew", "ban");
    mediation->CompleteInitialization(sdk::ConsentDialogState::DoesNotApply);
    w.Start();
  }
  mediation->OnInterstitialLoadFailedEvent.Invoke("int", {1});
  mediation->CompleteInitialization(sdk::ConsentDialogState::Applies);
  EXPECT_EQ(failures, 0);
  // Zero failures could also mean a handler that ran and stayed quiet; the empty handler list
  // shows that it was really removed.
  EXPECT_EQ(mediation->OnInterstitialLoadFailedEvent.count(), 0u);
}

}  // namespace
}  // namespace adtest
