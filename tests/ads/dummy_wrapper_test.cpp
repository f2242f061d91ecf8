// The dummy wrapper's timings, busy message, overlay taps and consent answer.
#include "engine/platform/input_state.h"
#include "engine/ui/canvas.h"
#include "game/ads/max_sdk_wrapper_dummy.h"
#include "tests/ads/ad_fixture.h"

namespace adtest {
namespace {

using Dummy = Tessel::MaxSdkWrapperDummy;

// Runs the dummy ad wrapper on a hand-driven clock with scripted random draws. Make wires the
// callbacks to a list of names and times, Step moves the engine, the clock and the dummy forward
// together, and At looks up when something happened. Tests change `next` between steps to pick the
// outcome of the following draws. The last test leaves these helpers aside and lets the ad manager
// drive its own dummy through engine frames.
class DummyWrapperTest : public AdFixture {
 protected:
  // Every draw returns `next`: 0.5 by default (loads succeed after 1.75 s, shows display, the
  // reward is granted).
  std::unique_ptr<Dummy> Make(bool consent = true) {
    Tessel::MaxSdkWrapperBase::Callbacks c;
    auto note = [this](const char* what) { return [this, what] { events.push_back({what, elapsed}); }; };
    c.OnInterstitialDisplayed = note("InterstitialDisplayed");
    c.OnInterstitialHidden = note("InterstitialHidden");
    c.OnInterstitialClicked = note("InterstitialClicked");
    c.OnRewardedDisplayed = note("RewardedDisplayed");
    c.OnRewardedReceivedReward = note("RewardedReceivedReward");
    c.OnRewardedHidden = note("RewardedHidden");
    c.OnRewardedClicked = note("RewardedClicked");
    c.OnBannerClicked = note("BannerClicked");
    c.OnInterstitialLoadFailed = note("InterstitialLoadFailed");
    c.OnInterstitialFailedToDisplay = note("InterstitialFailedToDisplay");
    // The lambda reads `next` through the fixture at each draw, so a later change to `next` takes
    // effect without building a new dummy.
    auto d = std::make_unique<Dummy>(*eng, c, nullptr, consent, [this] { return next; });
    // A draw of 0 makes the SDK report ready at once; the default of 0.5 is put back before Start.
    next = 0;
    EXPECT_TRUE(d->SdkReady());
    next = 0.5f;
    d->Start();
    return d;
  }
  // Frames of 0.25 s (exact in binary), the dummy updated in each.
  void Step(Dummy& d, int n) {
    for (int i = 0; i < n; ++i) {
      eng->Frame(0.25f);
      // The clock moves before Update, so a callback fired in this frame is stamped with the
      // frame's end: the first Step frame gives 0.25.
      elapsed += 0.25f;
      d.Update();
    }
  }
  void LoadBoth(Dummy& d) {
    d.LoadInterstitial();
    d.LoadRewarded();
    Step(d, 7);  // 1.75 s
    ASSERT_TRUE(d.InterstitialReady());
    ASSERT_TRUE(d.RewardedReady());
  }
  float At(const char* what) const {
    // Finds the first event of that name only. Stamps start at 0, so -1 can only mean that it
    // never happened, and the tests check for that with GE 0 or LT 0.
    for (const auto& e : events)
      if (e.first == what) return e.second;
    return -1;
  }
  float next = 0.5f;
  float elapsed = 0;
  std::vector<std::pair<std::string, float>> events;
};

TEST_F(DummyWrapperTest, RewardedTakesOneSecondThenTwoAndInterstitialHalfThenTwo) {
  struct Case {
    bool rewarded;
    float displayDelay;
    float hideDelay;
  };
  for (Case c : {Case{true, 1.0f, 2.0f}, Case{false, 0.5f, 2.0f}}) {
    SCOPED_TRACE(c.rewarded ? "rewarded" : "interstitial");
    events.clear();
    // Both cases share the fixture, so the clock and the event list start over for each new dummy.
    elapsed = 0;
    auto d = Make();
    LoadBoth(*d);
    c.rewarded ? d->ShowRewarded() : d->ShowInterstitial();
    Step(*d, 1);  // the show starts in the next update
    const float started = elapsed;
    EXPECT_FALSE(d->adImage()->enabled());
    // Twenty frames are 5 s, enough for the longer case. Rewarded: loaded at 1.75, started at 2.0,
    // displayed at 3.0, hidden at 5.0. Interstitial: displayed at 2.5, hidden at 4.5.
    Step(*d, 20);
    const char* shown = c.rewarded ? "RewardedDisplayed" : "InterstitialDisplayed";
    const char* hidden = c.rewarded ? "RewardedHidden" : "InterstitialHidden";
    EXPECT_FLOAT_EQ(At(shown) - started, c.displayDelay);
    EXPECT_FLOAT_EQ(At(hidden) - At(shown), c.hideDelay);
    if (c.rewarded) {
      EXPECT_FLOAT_EQ(At("RewardedReceivedReward"), At(hidden)) << "reward just before the close";
    }
    EXPECT_FALSE(d->adImage()->enabled());
    EXPECT_FALSE(c.rewarded ? d->RewardedReady() : d->InterstitialReady()) << "must be loaded anew";
  }
}

TEST_F(DummyWrapperTest, ALoadWhileLoadingIsBusyAndKeepsItsTimer) {
  auto d = Make();
  d->LoadInterstitial();
  const float timer = d->interstitialTimer();
  Step(*d, 1);
  // Capture starts after the first load, so only messages from the second request are seen.
  engine::LogCapture log;
  d->LoadInterstitial();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "MaxSdkWrapperDummy.LoadInterstitial : busy! Loading"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << "not an error: the game asks again after every show";
  // Only the one 0.25 s frame has come off the timer; a restarted load would show the full time
  // again.
  EXPECT_FLOAT_EQ(d->interstitialTimer(), timer - 0.25f);
}

TEST_F(DummyWrapperTest, LoadFailureAndDisplayFailureAreDrawn) {
  auto d = Make();
  d->LoadInterstitial();
  // Six frames reach 1.5 s, still loading. The draw is changed just before the seventh, which ends
  // the load at 1.75 s.
  Step(*d, 6);
  next = 0.01f;  // below the failure probability at the moment the load ends
  Step(*d, 1);
  EXPECT_EQ(d->interstitialState(), Dummy::LoadState::None);
  EXPECT_GE(At("InterstitialLoadFailed"), 0);

  next = 0.5f;
  d->LoadInterstitial();
  Step(*d, 7);
  ASSERT_TRUE(d->InterstitialReady());
  d->ShowInterstitial();
  // Set after ShowInterstitial, because the draw that decides the display comes in a later update.
  // The 12 frames (3 s) run well past the 0.5 s display delay.
  next = 0.01f;
  Step(*d, 12);
  EXPECT_GE(At("InterstitialFailedToDisplay"), 0);
  EXPECT_LT(At("InterstitialDisplayed"), 0) << "a failed display shows nothing";
  EXPECT_EQ(d->interstitialState(), Dummy::LoadState::None);
}

TEST_F(DummyWrapperTest, TapsReachTheDummyOnlyOnEnabledImages) {
  engine::InputState& input = engine::InputState::Install(*eng);
  // Uses eng->Frame and not Step, so `elapsed` stands still during a tap and a click gets the time
  // of the last Step.
  auto tap = [&](engine::Vector2 p) {  // a press and a release through the screen UI
    input.InjectTouch(0, p, engine::TouchPhase::Began);
    eng->Frame(0.02f);
    input.InjectTouch(0, p, engine::TouchPhase::Ended);
    eng->Frame(0.02f);
  };
  const engine::Vector2 middle{270, 480}, bottom{270, 40};  // on the 540 x 960 screen
  auto d = Make();
  LoadBoth(*d);
  tap(middle);
  tap(bottom);
  EXPECT_TRUE(events.empty()) << "both images are off";
  d->StartBanner();
  tap(bottom);
  EXPECT_GE(At("BannerClicked"), 0);
  d->ShowRewarded();
  // The show starts in frame 1, displays in frame 5 and would hide in frame 13, so after six
  // frames the image is still up for the tap.
  Step(*d, 6);
  ASSERT_TRUE(d->adImage()->enabled());
  tap(middle);
  EXPECT_GE(At("RewardedClicked"), 0);
  EXPECT_LT(At("InterstitialClicked"), 0);
  engine::LogCapture log;
  d->HideBanner();
  EXPECT_TRUE(log.Contains("Disable banner"));
  EXPECT_FALSE(d->bannerImageView()->enabled());

  // The overlay as built.
  auto* canvas = d->canvasObject();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->name(), "dummyAdCanvas");
  EXPECT_EQ(canvas->GetComponent<engine::Canvas>()->sortingOrder(), 32767);
  EXPECT_EQ(d->adImage()->color(), engine::Color(1, 0, 0, 0.5f));
}

TEST_F(DummyWrapperTest, ConsentAnswerNeedsTheNetwork) {
  EXPECT_EQ(Make(true)->NeedsGdprConsent(), std::optional<bool>(true));
  device->set_internetReachability(engine::NetworkReachability::NotReachable);
  // Without a network the result is nullopt, meaning no answer, which differs from an answer of
  // false even though the dummy was built with consent true.
  EXPECT_EQ(Make(true)->NeedsGdprConsent(), std::nullopt);
}

TEST_F(DummyWrapperTest, TheManagerRunsAWholeRewardedShowThroughTheDummy) {
  Create();  // no keys: the dummy, drawing from the engine's seeded generator
  int frames = 0;
  // The frame limit turns a manager that never gets ready into a failed assertion instead of an
  // endless loop.
  while (!ad->SdkReady() && frames < 5000) {
    eng->Frame(0.1f);
    ++frames;
  }
  ASSERT_TRUE(ad->SdkReady());
  ASSERT_EQ(ad->StartAd(0), AdManager::ErrorType::None);
  for (int i = 0; i < 100 && !ad->RewardedReady(); ++i) eng->Frame(0.1f);  // loads may fail and retry
  ASSERT_TRUE(ad->RewardedReady());
  std::optional<bool> result;
  ASSERT_EQ(ad->ShowRewarded({}, [&](bool ok) { result = ok; }), AdManager::ErrorType::None);
  // Sixty frames are 6 s, about twice the 1 s display delay plus the 2 s until the close.
  for (int i = 0; i < 60 && !result; ++i) eng->Frame(0.1f);
  ASSERT_TRUE(result.has_value());
  // The draws are not scripted here, so either result is valid; the saved count must simply agree
  // with it.
  EXPECT_EQ(ad->saveData()->rewardedCount, *result ? 1 : 0);
}

}  // namespace
}  // namespace adtest
