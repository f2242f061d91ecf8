// The advertisement manager over the real wrapper and a scripted SDK: its state machine, loads and
// retries, reports, clicks and placements.
#include <cfloat>

#include "game/ads/max_sdk_wrapper_dummy.h"
#include "tests/ads/ad_fixture.h"

namespace adtest {
namespace {

using State = AdManager::StateType;
using Error = AdManager::ErrorType;

// Adds a shortcut to any state a show can reach, and keeps the show's routine in a member so that
// it lives on after Enter returns.
class AdManagerTest : public AdFixture {
 protected:
  // Puts the started manager into `state` through the SDK's own sequence of events.
  void Enter(State state) {
    if (state == State::Idle) return;
    const bool rewarded = state == State::WaitingRewarded || state == State::PlayingRewarded;
    // Without a ready unit the show would end at once with NotLoaded and never reach a waiting
    // state.
    mediation->SetReady(rewarded ? "rew" : "int", true);
    // Run already carries the routine through its first step, so the manager is in the waiting
    // state before any frame passes.
    show = Run(rewarded ? ad->CoShowRewarded({}) : ad->CoShowInterstitial({}));
    if (state == State::PlayingInterstitial) mediation->OnInterstitialDisplayedEvent.Invoke("int");
    if (state == State::PlayingRewarded) mediation->OnRewardedAdDisplayedEvent.Invoke("rew");
    // A failed ASSERT here leaves only Enter, not the calling test, which goes on with its own
    // checks.
    ASSERT_EQ(ad->State(), state);
  }
  Runner show;
};

// Each row puts a fresh manager into `from`, fires one event and checks state, error and log at
// once. No frame runs in between, so the transition has to happen inside the callback itself.
TEST_F(AdManagerTest, EveryTransitionOfTheStateTableIncludingUnexpectedCallbacks) {
  struct Case {
    State from;
    const char* event;
    State to;
    // Matched as a part of the logged text, so a line may carry further details after it.
    const char* report;  // the line written, or "" for none
    Error error;         // LastError afterwards
    engine::LogLevel level = engine::LogLevel::Error;  // of the line
  };
  const Case cases[] = {
      {State::WaitingInterstitial, "InterstitialDisplayed", State::PlayingInterstitial, "", Error::None},
      {State::Idle, "InterstitialDisplayed", State::PlayingInterstitial, "AdManager: OnInterstitialDisplayed state=Idle", Error::None},
      {State::PlayingRewarded, "InterstitialDisplayed", State::PlayingInterstitial, "AdManager: OnInterstitialDisplayed state=PlayingRewarded", Error::None},
      {State::PlayingInterstitial, "InterstitialHidden", State::Idle, "", Error::None},
      {State::WaitingInterstitial, "InterstitialHidden", State::Idle, "AdManager: OnInterstitialHidden state=WaitingInterstitial", Error::Skipped},
      {State::WaitingInterstitial, "InterstitialFailedToDisplay", State::Idle, "AdManager: OnInterstitialFailedToDisplay", Error::InterstitialDisplayFailed, engine::LogLevel::Warning},
      {State::PlayingInterstitial, "InterstitialFailedToDisplay", State::Idle, "AdManager: OnInterstitialFailedToDisplay state=PlayingInterstitial", Error::InterstitialDisplayFailed},
      {State::WaitingRewarded, "RewardedDisplayed", State::PlayingRewarded, "", Error::None},
      {State::WaitingInterstitial, "RewardedDisplayed", State::PlayingRewarded, "AdManager: OnRewardedDisplayed state=WaitingInterstitial", Error::None},
      {State::PlayingRewarded, "RewardedHidden", State::Idle, "", Error::Skipped},  // no reward came first
      {State::WaitingRewarded, "RewardedHidden", State::Idle, "AdManager: OnRewardedHidden state=WaitingRewarded", Error::Skipped},
      {State::WaitingRewarded, "RewardedFailedToDisplay", State::Idle, "AdManager: OnRewardedFailedToDisplay", Error::RewardedDisplayFailed, engine::LogLevel::Warning},
      {State::Idle, "RewardedFailedToDisplay", State::Idle, "AdManager: OnRewardedFailedToDisplay state=Idle", Error::RewardedDisplayFailed},
      {State::Idle, "RewardedReceivedReward", State::Idle, "AdManager: OnRewardedReceivedReward state=Idle", Error::None},
      {State::WaitingInterstitial, "Timeout", State::Idle, "AdManager: OnTimeout state=WaitingInterstitial", Error::Timeout},
      {State::PlayingRewarded, "Timeout", State::Idle, "AdManager: OnTimeout state=PlayingRewarded", Error::Timeout},
      {State::Idle, "Timeout", State::Idle, "AdManager: OnTimeout state=Idle", Error::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(AdManager::ToString(c.from)) + " + " + c.event);
    // The framework runs SetUp and TearDown only around the whole test, so the loop calls them
    // itself to keep counters, errors and files of one row out of the next.
    TearDown();
    SetUp();
    Started();
    Enter(c.from);
    // Capture starts after Enter, so lines logged on the way to the starting state do not count.
    engine::LogCapture log;
    const std::string ev = c.event;
    if (ev == "InterstitialDisplayed") mediation->OnInterstitialDisplayedEvent.Invoke("int");
    if (ev == "InterstitialHidden") mediation->OnInterstitialHiddenEvent.Invoke("int");
    if (ev == "InterstitialFailedToDisplay") mediation->OnInterstitialAdFailedToDisplayEvent.Invoke("int", {3});
    if (ev == "RewardedDisplayed") mediation->OnRewardedAdDisplayedEvent.Invoke("rew");
    if (ev == "RewardedHidden") mediation->OnRewardedAdHiddenEvent.Invoke("rew");
    if (ev == "RewardedFailedToDisplay") mediation->OnRewardedAdFailedToDisplayEvent.Invoke("rew", {3});
    if (ev == "RewardedReceivedReward") mediation->OnRewardedAdReceivedRewardEvent.Invoke("rew", {"coin", 1});
    // The timeout is not an SDK event, so the manager's method is called directly.
    if (ev == "Timeout") ad->OnTimeout();
    EXPECT_EQ(ad->State(), c.to);
    EXPECT_EQ(ad->LastError(), c.error);
    const int errors = log.Count(engine::LogLevel::Error);
    if (*c.report) {
      EXPECT_TRUE(log.Contains(c.level, c.report)) << c.report;
    }
    // Rows expecting no line, or only a warning, must not log any error. A row that expects an
    // error is not held to a count.
    if (!*c.report || c.level != engine::LogLevel::Error) {
      EXPECT_EQ(errors, 0) << c.event;
    }
  }
}

// Walks one manager through the three answers of StartAd: before Initialize, before the SDK is
// ready, and after.
TEST_F(AdManagerTest, StartAdBeforeInitialiseBeforeReadinessAndAfter) {
  ad = eng->scene().CreateGameObject("AdManager")->AddComponent<AdManager>();
  engine::LogCapture log;
  EXPECT_EQ(ad->StartAd(0), Error::NotInitiailized);
  EXPECT_TRUE(log.Contains("AdManager.Start: NotInitiailized"));

  WriteKeys();
  data = std::make_unique<Data>();
  ad->Initialize(*data);
  // The statistics file is read by now, so the missing SDK initialisation is what still holds back
  // readiness.
  ad->FlushSaveFile();
  EXPECT_FALSE(ad->SdkReady());
  EXPECT_EQ(ad->StartAd(0), Error::SdkNotReady);
  EXPECT_TRUE(log.Contains("AdManager.Start: SdkNotReady"));
  EXPECT_EQ(ad->State(), State::Initializing);
  EXPECT_EQ(ad->StartBanner(), Error::NotInitiailized) << "no banner before the start";

  mediation->CompleteInitialization(sdk::ConsentDialogState::DoesNotApply);
  EXPECT_EQ(ad->StartAd(0), Error::None);
  EXPECT_EQ(ad->State(), State::Idle);
  // A successful start asks for one advertisement of each full-screen kind straight away.
  EXPECT_EQ(mediation->Count("LoadInterstitial:int"), 1);
  EXPECT_EQ(mediation->Count("LoadRewardedAd:rew"), 1);

  // A later call changes nothing but the back-off setting.
  EXPECT_EQ(ad->StartAd(3), Error::None);
  EXPECT_EQ(mediation->Count("LoadInterstitial:int"), 1);
  mediation->OnInterstitialLoadFailedEvent.Invoke("int", {2});
  // With 3 steps the first wait is 2 seconds, the same start as in BackOffDoublesUpToTheStepLimit.
  EXPECT_FLOAT_EQ(ad->interstitialLoadTimer(), 2.0f) << "back-off now follows steps 3";
}

// The SDK finishes first and the record second, so this covers the order in which the consent
// answer arrives before the manager can use it.
TEST_F(AdManagerTest, ConsentAnswerIsReadOnlyOnceTheRecordAndTheSdkAreReady) {
  WriteKeys();
  data = std::make_unique<Data>();
  ad = eng->scene().CreateGameObject("AdManager")->AddComponent<AdManager>();
  ad->Initialize(*data);
  mediation->CompleteInitialization(sdk::ConsentDialogState::Applies);
  EXPECT_FALSE(ad->SdkReady()) << "the statistics record has not been read yet";
  EXPECT_EQ(ad->NeedsGdprConsent(), GdprConsent::Undecided);
  // Finishing the read is the only thing that happens between the two groups of checks, so it
  // alone must turn the answer from Undecided to Needed.
  ad->FlushSaveFile();
  EXPECT_TRUE(ad->SdkReady());
  EXPECT_EQ(ad->NeedsGdprConsent(), GdprConsent::Needed);
  ad->StartAd(0);
  EXPECT_EQ(mediation->Count("SetHasUserConsent:true"), 1) << "consent is passed on at the start";
  // The order matters: opt_in has to come before connect.
  EXPECT_EQ(attribution->calls(), (std::vector<std::string>{"get_instance", "opt_in", "connect"}));
}

// Counterpart of the test above: without a consent requirement the attribution service gets
// connect but no opt_in.
TEST_F(AdManagerTest, DoesNotApplyGivesNotNeededAndNoConsentCall) {
  Started(0, sdk::ConsentDialogState::DoesNotApply);
  EXPECT_EQ(ad->NeedsGdprConsent(), GdprConsent::NotNeeded);
  EXPECT_EQ(mediation->Count("SetHasUserConsent:true"), 0);
  EXPECT_EQ(attribution->calls(), (std::vector<std::string>{"get_instance", "connect"}));
}

TEST_F(AdManagerTest, NotLoadedRequestsALoadAndRecordsNothing) {
  Started();
  // The start has already asked for a load, so the later check compares against this number
  // instead of zero.
  const int loads = mediation->Count("LoadInterstitial:int");
  engine::LogCapture log;
  Runner r = Run(ad->CoShowInterstitial({}));
  EXPECT_FALSE(r.running) << "ends in the step it began";
  EXPECT_EQ(ad->LastError(), Error::NotLoaded);
  EXPECT_TRUE(log.Contains("AdManager.ShowInterstitial: NotLoaded"));
  // The refused show itself asks for the next advertisement, so a later attempt can succeed.
  EXPECT_EQ(mediation->Count("LoadInterstitial:int"), loads + 1);
  EXPECT_EQ(ad->saveData()->interstitialCount, 0);
  ad->FlushSaveFile();
  // Flushing first makes sure that a pending write would have landed; a missing file then proves
  // that nothing was recorded.
  EXPECT_FALSE(fs::exists(dir / AdManager::SaveFileName));
}

TEST_F(AdManagerTest, SecondShowIsAlreadyPlayingAndTheFirstGoesOn) {
  Started();
  mediation->SetReady("int", true);
  int begun = 0;
  Runner first = Run(ad->CoShowInterstitial([&] { ++begun; }));
  ASSERT_EQ(ad->State(), State::WaitingInterstitial);
  engine::LogCapture log;
  // The second show is of the other kind, because a waiting interstitial must block rewarded shows
  // too.
  Runner second = Run(ad->CoShowRewarded({}));
  EXPECT_FALSE(second.running);
  EXPECT_EQ(ad->LastError(), Error::AlreadyPlaying);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "AdManager: ShowRewarded busy. state=WaitingInterstitial"));

  mediation->OnInterstitialDisplayedEvent.Invoke("int");
  // The begin callback runs inside the displayed event, before the routine gets another step.
  EXPECT_EQ(begun, 1);
  FrameWith(first);
  EXPECT_TRUE(first.running);
  mediation->OnInterstitialHiddenEvent.Invoke("int");
  FrameWith(first);
  EXPECT_FALSE(first.running);
  // LastError held AlreadyPlaying from the refused show; the normal end of the first one sets it
  // back to None.
  EXPECT_EQ(ad->LastError(), Error::None);
  EXPECT_EQ(ad->saveData()->interstitialCount, 1);
  EXPECT_EQ(begun, 1);
}

TEST_F(AdManagerTest, RewardedSucceedsOnlyWithTheRewardBeforeTheClose) {
  Started();
  std::vector<bool> ends;
  // The round without a reward comes first, so the second round also shows that a failed show does
  // not spoil the next.
  for (bool rewardFirst : {false, true}) {
    mediation->SetReady("rew", true);
    ASSERT_EQ(ad->ShowRewarded({}, [&](bool ok) { ends.push_back(ok); }), Error::None);
    // Refused while the first request is held; its empty callbacks must not replace the ones
    // already stored.
    EXPECT_EQ(ad->ShowRewarded({}, {}), Error::AlreadyPlaying) << "one held request at a time";
    mediation->OnRewardedAdDisplayedEvent.Invoke("rew");
    if (rewardFirst) mediation->OnRewardedAdReceivedRewardEvent.Invoke("rew", {"coin", 1});
    mediation->OnRewardedAdHiddenEvent.Invoke("rew");
    // Nothing steps a routine by hand here: the manager drives a held request itself, so a few
    // frames let it finish.
    Frames(3);
    EXPECT_FALSE(ad->holdsRewardedRequest());
  }
  EXPECT_EQ(ends, (std::vector<bool>{false, true}));
  EXPECT_EQ(ad->saveData()->rewardedCount, 1) << "only the rewarded show counts";
}

TEST_F(AdManagerTest, HeldRequestWithNothingLoadedEndsAtOnce) {
  Started();
  std::optional<bool> end;
  // None means only that the request was accepted. The outcome comes through the callback, which
  // here gets false.
  EXPECT_EQ(ad->ShowRewarded({}, [&](bool ok) { end = ok; }), Error::None);
  // The optional tells a callback that was never called from one called with false.
  EXPECT_EQ(end, std::optional<bool>(false));
  EXPECT_EQ(ad->LastError(), Error::NotLoaded);
  EXPECT_FALSE(ad->holdsRewardedRequest()) << "a new request may follow at once";
}

// The banner is clicked while the interstitial is playing, so the limit of one click must belong
// to the full-screen show and not to clicks in general.
TEST_F(AdManagerTest, OneClickPerFullScreenAdvertisementAndEveryBannerClick) {
  Started();
  std::vector<AdManager::AdType> clicks;
  ad->SetClickCallback([&](AdManager::AdType t) { clicks.push_back(t); });
  ASSERT_EQ(ad->StartBanner(), Error::None);
  mediation->SetReady("int", true);
  Runner r = Run(ad->CoShowInterstitial({}));
  mediation->OnInterstitialDisplayedEvent.Invoke("int");
  mediation->OnInterstitialClickedEvent.Invoke("int");
  // The second click on the same interstitial must not reach the callback.
  mediation->OnInterstitialClickedEvent.Invoke("int");
  mediation->OnBannerAdClickedEvent.Invoke("ban");
  mediation->OnBannerAdClickedEvent.Invoke("ban");
  using T = AdManager::AdType;
  EXPECT_EQ(clicks, (std::vector<T>{T::Interstitial, T::Banner, T::Banner}));
}

// Repeated calls succeed with None but reach the SDK only when the visibility really changes.
TEST_F(AdManagerTest, BannerFlagIsIndependentOfTheState) {
  Started();
  EXPECT_EQ(ad->StartBanner(), Error::None);
  EXPECT_EQ(ad->StartBanner(), Error::None);
  EXPECT_EQ(mediation->Count("ShowBanner:ban"), 1) << "a visible banner is not started again";
  EXPECT_EQ(mediation->Count("CreateBanner:ban@BottomCenter"), 1);
  EXPECT_EQ(ad->HideBanner(), Error::None);
  EXPECT_EQ(ad->HideBanner(), Error::None);
  EXPECT_EQ(mediation->Count("HideBanner:ban"), 1);
}

TEST_F(AdManagerTest, WithoutNetworkLoadsNeverReachTheSdkAndRetryEveryThreeSeconds) {
  // The network is cut before the start, so even the first loads are refused by the manager and
  // count as failures.
  device->set_internetReachability(engine::NetworkReachability::NotReachable);
  Started(0);
  EXPECT_EQ(mediation->Count("LoadInterstitial:int"), 0);
  EXPECT_EQ(ad->interstitialFailCount(), 1);
  EXPECT_FLOAT_EQ(ad->interstitialLoadTimer(), 3.0f);
  // 29 frames stop just short of the 3 second wait and the next two go past it to 3.1 seconds,
  // which leaves room for float rounding.
  Frames(29, 0.1f);  // 2.9 s
  EXPECT_EQ(ad->interstitialFailCount(), 1);
  Frames(2, 0.1f);
  EXPECT_EQ(ad->interstitialFailCount(), 2);
  EXPECT_EQ(ad->rewardedFailCount(), 2);
  EXPECT_EQ(mediation->Count("LoadInterstitial:int") + mediation->Count("LoadRewardedAd:rew"), 0);
  device->set_internetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  // 31 frames cover one more full wait, so the next retry falls within them and finds the network
  // back.
  Frames(31, 0.1f);
  EXPECT_EQ(mediation->Count("LoadInterstitial:int"), 1) << "the SDK is asked once the network is back";
}

// The wait is 2 to the power of the failure count, with the exponent held at the step limit:
// failures 1, 2 and 3 give 2, 4 and 8 seconds, and failures 4 and 5 stay at 8.
TEST_F(AdManagerTest, BackOffDoublesUpToTheStepLimit) {
  Started(3);
  std::vector<float> waits;
  for (int i = 0; i < 5; ++i) {
    // No time passes between the failures, so each one sets the timer anew before its retry could
    // happen.
    mediation->OnRewardedAdLoadFailedEvent.Invoke("rew", {2});
    waits.push_back(ad->rewardedLoadTimer());
  }
  EXPECT_EQ(waits, (std::vector<float>{2, 4, 8, 8, 8}));
  // The retry happens when the wait has run out, then nothing is pending.
  const int loads = mediation->Count("LoadRewardedAd:rew");
  // 79 frames are 7.9 of the 8 seconds; two more reach 8.1 and trigger exactly one load.
  Frames(79, 0.1f);
  EXPECT_EQ(mediation->Count("LoadRewardedAd:rew"), loads);
  Frames(2, 0.1f);
  EXPECT_EQ(mediation->Count("LoadRewardedAd:rew"), loads + 1);
  // FLT_MAX stands for no retry scheduled.
  EXPECT_EQ(ad->rewardedLoadTimer(), FLT_MAX);
}

// The failure count is rounded up to a power of ten, and each such bound is reported once. Totals
// 0, 1, 5, 10 and 11 give bounds 0, 1, 10, 10 and 100, so five shows write four lines.
TEST_F(AdManagerTest, NotLoadedReportsOncePerPowerOfTen) {
  Started();
  const int totals[] = {0, 1, 5, 10, 11};
  int failures = 0;
  std::vector<std::string> reports;
  for (int total : totals) {
    // `failures` carries over between rounds, so each round adds only the difference: from 5 to 10
    // it sends five more.
    for (; failures < total; ++failures) mediation->OnInterstitialLoadFailedEvent.Invoke("int", {2});
    engine::LogCapture log;
    Run(ad->CoShowInterstitial({}));
    // The prefix with a colon picks out the reports; the plain result line starts with
    // "AdManager." and is passed over.
    for (const auto& l : log.lines())
      if (l.level == engine::LogLevel::Warning && l.text.rfind("AdManager:", 0) == 0) reports.push_back(l.text);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
  }
  EXPECT_EQ(reports, (std::vector<std::string>{"AdManager: ShowInterstitial notLoaded failCount < 0",
                                                "AdManager: ShowInterstitial notLoaded failCount < 1",
                                                "AdManager: ShowInterstitial notLoaded failCount < 10",
                                                "AdManager: ShowInterstitial notLoaded failCount < 100"}));
  // An exact power of ten stays as it is, while one more moves up to the next.
  EXPECT_EQ(CeilToLog10(100), 100);
  EXPECT_EQ(CeilToLog10(101), 1000);
}

// The second report shows timeout=1, the count of the timeout before it, and adds the word for the
// missing network.
TEST_F(AdManagerTest, ErrorReportsCarryTimeoutsAndDisconnection) {
  Started();
  ad->OnTimeout();
  device->set_internetReachability(engine::NetworkReachability::NotReachable);
  engine::LogCapture log;
  ad->OnTimeout();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "AdManager: OnTimeout state=Idle timeout=1 disconnected"));
}

TEST_F(AdManagerTest, TimeoutEndsAWaitingShowWithoutACompletion) {
  Started();
  mediation->SetReady("int", true);
  Runner r = Run(ad->CoShowInterstitial({}));
  // One ordinary frame first, so the timeout meets a routine that is already waiting and not one
  // in its first step.
  FrameWith(r);
  ad->OnTimeout();
  // OnTimeout changes the state at once, but the routine ends only when it is stepped again.
  FrameWith(r);
  EXPECT_FALSE(r.running);
  EXPECT_EQ(ad->LastError(), Error::Timeout);
  // A show that timed out does not count as one that was seen.
  EXPECT_EQ(ad->saveData()->interstitialCount, 0);
}

// The show watchdog: a show that is never displayed, or displayed and never hidden, ends through
// OnTimeout after its limit of unscaled time; a stopped game clock does not stop it, a stopped
// program (one long frame) does not count.
TEST_F(AdManagerTest, WatchdogEndsAShowWhoseCallbacksNeverArrive) {
  struct Case {
    bool rewarded;
    bool displayed;  // the SDK reports the display, then nothing more
    float limit;
    const char* line;
  };
  // Both kinds of show are tried with both limits: the display limit while waiting and the play
  // limit once displayed.
  const Case cases[] = {
      {false, false, AdManager::kDisplayTimeout, "AdManager: OnTimeout state=WaitingInterstitial"},
      {false, true, AdManager::kPlayTimeout, "AdManager: OnTimeout state=PlayingInterstitial"},
      {true, false, AdManager::kDisplayTimeout, "AdManager: OnTimeout state=WaitingRewarded"},
      {true, true, AdManager::kPlayTimeout, "AdManager: OnTimeout state=PlayingRewarded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TearDown();
    SetUp();
    Started();
    mediation->SetReady(c.rewarded ? "rew" : "int", true);
    Runner r = Run(c.rewarded ? ad->CoShowRewarded({}) : ad->CoShowInterstitial({}));
    FrameWith(r);
    // The 100 frames below take 10 seconds, which is within the display limit, so the show is
    // still waiting when the display is reported.
    if (c.displayed) {
      // Time spent waiting for the display does not count against the play limit.
      for (int i = 0; i < 100; ++i) FrameWith(r);
      if (c.rewarded)
        mediation->OnRewardedAdDisplayedEvent.Invoke("rew");
      else
        mediation->OnInterstitialDisplayedEvent.Invoke("int");
    }
    eng->time().set_timeScale(0);  // the level loop stops the game clock around a show
    // Capture starts before the long frame, so a timeout wrongly caused by it would be seen below.
    engine::LogCapture log;
    FrameWith(r, 1000.0f);  // a suspended program resumes: one frame of a thousand seconds
    const int frames = static_cast<int>(c.limit / 0.1f);
    // Stops 10 frames, or one second, before the limit. For a 15 second limit that is about 140 of
    // 150 frames.
    for (int i = 0; i < frames - 10; ++i) FrameWith(r);
    EXPECT_TRUE(r.running) << "still within the limit";
    EXPECT_FALSE(log.Contains("OnTimeout"));
    // Up to two more seconds pass, which crosses the limit with about one second to spare; the
    // loop ends as soon as the routine does.
    for (int i = 0; i < 20 && r.running; ++i) FrameWith(r);
    EXPECT_FALSE(r.running);
    EXPECT_EQ(ad->LastError(), Error::Timeout);
    EXPECT_EQ(ad->State(), State::Idle);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.line));
    EXPECT_EQ(c.rewarded ? ad->saveData()->rewardedCount : ad->saveData()->interstitialCount, 0);
  }
}

// A show that ends normally leaves nothing behind for the next one's watchdog.
TEST_F(AdManagerTest, WatchdogStartsAfreshForEveryShow) {
  Started();
  // Each round waits 12 seconds, so a timer carried over from the first show would reach 24 in the
  // second and break the 15 second limit.
  for (int round = 0; round < 3; ++round) {
    mediation->SetReady("int", true);
    Runner r = Run(ad->CoShowInterstitial({}));
    for (int i = 0; i < 120; ++i) FrameWith(r);  // 12 s of the 15 s display limit
    mediation->OnInterstitialDisplayedEvent.Invoke("int");
    // Displayed and hidden arrive with no step between them, and the routine must still end as a
    // normal show.
    mediation->OnInterstitialHiddenEvent.Invoke("int");
    FrameWith(r);
    ASSERT_FALSE(r.running);
    EXPECT_EQ(ad->LastError(), Error::None) << "show " << round;
  }
  EXPECT_EQ(ad->saveData()->interstitialCount, 3);
}

TEST_F(AdManagerTest, RewardedReadyAsksTheSdkAtMostOnceASecond) {
  Started();
  // This first question is also what stores the negative answer that the next check expects to see
  // again.
  EXPECT_FALSE(ad->RewardedReady());
  mediation->SetReady("rew", true);
  // 0.9 seconds keep the stored answer in force; two more frames make 1.1 and allow a new
  // question.
  Frames(9, 0.1f);
  EXPECT_FALSE(ad->RewardedReady()) << "cached answer within the second";
  Frames(2, 0.1f);
  EXPECT_TRUE(ad->RewardedReady());
  Run(ad->CoShowRewarded({}));
  // The unit was last reported ready and the answer was true a moment ago, so leaving Idle must
  // override the stored answer.
  EXPECT_FALSE(ad->RewardedReady()) << "never ready outside Idle";
}

// Checks how many copies of the prefab are placed, where they stand and which of them are listed,
// for three combinations of the flags in the user data.
TEST_F(AdManagerTest, PlacementLayoutsFollowTheTestFlags) {
  struct Case {
    bool drone0, drone1, adMix;
    int copies;
    // Differs from `copies` in the last row, where one copy is placed but admixItems stays empty.
    size_t listed;
    engine::Vector3 step;  // offset between copies
  };
  const Case cases[] = {
      {true, true, true, 5, 5, {40, 0, 30}},  // testDrone0 wins
      {false, true, false, 5, 5, {40, 0, 0}},
      {false, false, true, 1, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copies);
    TearDown();
    SetUp();
    engine::Scene& scene = eng->scene();
    engine::GameObject* root = scene.CreateGameObject("AdmixRoot");
    engine::GameObject* prefab = scene.CreateGameObject("AdmixPrefab");
    prefab->transform()->set_position({1, 2, 3});
    // A child left under the root beforehand; the exact child count below fails unless the manager
    // removes it.
    scene.CreateGameObject("Old", root->transform());
    data = std::make_unique<Data>();
    // The flags must be set before Initialize, because no later call in this test builds the
    // layout.
    data->user.testDrone0 = c.drone0;
    data->user.testDrone1 = c.drone1;
    data->user.testAdMix = c.adMix;
    ad = scene.CreateGameObject("AdManager")->AddComponent<AdManager>();
    ad->Setup({.hiddenCommand = nullptr, .admixRoot = root, .admixPrefab = prefab});
    ad->Initialize(*data);
    Frames(1);  // the old child goes at the end of the frame
    // The prefab serves only as a pattern and is switched off, while the copies made from it must
    // be active.
    EXPECT_FALSE(prefab->activeSelf());
    // The root follows testAdMix alone. In the second row five copies are placed under an inactive
    // root.
    EXPECT_EQ(root->activeSelf(), c.adMix);
    ASSERT_EQ(root->transform()->childCount(), c.copies);
    ASSERT_EQ(ad->admixItems().size(), c.listed);
    for (int k = 0; k < c.copies; ++k) {
      engine::Vector3 p = root->transform()->GetChild(k)->position();
      // Copies step away from the prefab's own position: with step {40, 0, 30}, copy 2 belongs at
      // x = 1 + 80 = 81 and z = 3 + 60 = 63.
      engine::Vector3 want = engine::Vector3(1, 2, 3) + c.step * static_cast<float>(k);
      EXPECT_NEAR(p.x, want.x, 1e-4);
      EXPECT_NEAR(p.z, want.z, 1e-4);
      EXPECT_TRUE(root->transform()->GetChild(k)->gameObject()->activeSelf());
    }
  }
}

TEST_F(AdManagerTest, NoKeyMeansTheDummyAndKeysAreNeverLogged) {
  {
    engine::LogCapture log;
    // No key file has been written in this world, so the manager must fall back to the dummy
    // wrapper.
    Create();
    EXPECT_NE(dynamic_cast<Tessel::MaxSdkWrapperDummy*>(ad->wrapper()), nullptr);
  }
  TearDown();
  SetUp();
  WriteKeys();
  // Capture starts before Started, so lines logged while the keys are read and the SDK is set up
  // are searched as well.
  engine::LogCapture log;
  Started();
  EXPECT_EQ(dynamic_cast<Tessel::MaxSdkWrapperDummy*>(ad->wrapper()), nullptr);
  // Together with the custom event this runs the code that works with the attribution key before
  // the log is searched.
  ad->OnAdComplete(true);
  ad->SendTenjinCustomEvent("level_10");
  // Both key strings in kKeys contain the same marker word, so one search covers the two.
  for (const auto& l : log.lines()) EXPECT_EQ(l.text.find("SECRET"), std::string::npos) << l.text;
  EXPECT_EQ(attribution->calls().back(), "event:level_10");
}

// Each row is stopped by a different check: manager not ready, no attribution key, and no instance
// from the service.
TEST_F(AdManagerTest, CustomEventRefusals) {
  struct Case {
    const char* keys;
    bool ready;
    const char* line;
  };
  const Case cases[] = {
      {kKeys, false, "AdManager.SendTenjinCustomEvent: not initialized."},
      {R"({"maxSdkKey":"k","maxInterstitialAdUnitId":"int"})", true, "AdManager.SendTenjinCustomEvent: tenjinApiKey is empty."},
      {kKeys, true, "AdManager.SendTenjinCustomEvent: Tenjin.getInstance() failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TearDown();
    SetUp();
    WriteKeys(c.keys);
    Create();
    if (c.ready) mediation->CompleteInitialization(sdk::ConsentDialogState::DoesNotApply);
    // Set in all three rows, so the first two also prove order: their own refusal must be reported
    // before the service is asked.
    attribution->set_failGetInstance(true);
    engine::LogCapture log;
    EXPECT_FALSE(ad->SendTenjinCustomEvent("x"));
    EXPECT_TRUE(log.Contains(c.line));
  }
}

}  // namespace
}  // namespace adtest
