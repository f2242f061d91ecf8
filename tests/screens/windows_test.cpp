// The weapon list's choice rules and the reward windows: automatic claim, advertisement and skip
// outcomes, descriptions, and the reward overlay's state sequence.
#include "engine/ui/text.h"
#include "game/ui/gun_list.h"
#include "game/ui/reward2.h"
#include "game/ui/reward_over_ray.h"
#include "screens_fixture.h"

namespace {

// Tests the weapon list and the reward windows by opening them as routines, pressing buttons
// between steps and checking what is reported back through callbacks. Two fixtures extend
// ScreensTest: this one opens the list and waits for it to slide in, and RewardTest replaces the
// advertisement service with a fake whose outcome each test decides. A click only marks a button;
// the result appears at the next MoveNext or engine frame. The last test drives the reward overlay
// through engine frames alone and records each change of state.
class GunListTest : public ScreensTest {
 protected:
  // Opens the list and lets the slide-in finish.
  std::unique_ptr<ManualCoroutine> Open(GunType& chosen, int& calls) {
    // The callback writes to the caller's variables by reference, so both must outlive the
    // returned routine.
    auto co = std::make_unique<ManualCoroutine>(ui->gunList()->CoOpen(*data, [&](GunType g) {
      chosen = g;
      ++calls;
    }));
    // 40 frames are about 0.67 s, and the panel is expected to be at rest by then.
    for (int i = 0; i < 40; ++i) {
      co->MoveNext();
      eng->Frame(kDt);
    }
    return co;
  }
  GunListButton* Button(size_t i) { return ui->gunList()->buttons().at(i).get(); }
};

TEST_F(GunListTest, OneOwnedGunGivesOneSelectedButtonAndClosingReturnsIt) {
  Launch(R"({"canSkipGdprCheck":true,"gunTypes":[0],"gunType":0})");
  // Starts as a gun the player does not own, so the check at the end proves that the callback
  // wrote a value.
  GunType chosen = GunType::ShotGun;
  int calls = 0;
  auto co = Open(chosen, calls);
  ASSERT_EQ(ui->gunList()->buttons().size(), 1u);
  EXPECT_TRUE(Button(0)->selected());
  EXPECT_EQ(Button(0)->gunType(), GunType::HandGun);
  EXPECT_NE(Button(0)->icon()->sprite(), nullptr) << "the gun's icon";
  EXPECT_FLOAT_EQ(ui->gunList()->panel()->anchoredPosition().y, 0) << "slid in";
  Click(ui->gunList()->closeButton());
  // No frame runs between the click and this step, so the routine ends without waiting for the
  // panel to leave.
  EXPECT_FALSE(co->MoveNext()) << "closes in the frame of the click";
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(chosen, GunType::HandGun);
  EXPECT_TRUE(ui->gunList()->closing()) << "slides out on its own";
  // The routine is already over, so these frames alone carry the panel out; half a second is
  // enough.
  Frames(30);
  EXPECT_FALSE(Shown(ui->gunList()->panel()));
  EXPECT_FALSE(ui->gunList()->closing());
}

TEST_F(GunListTest, TheFirstClickOfAFrameWinsAndACloseInThatFrameKeepsIt) {
  Launch(R"({"canSkipGdprCheck":true,"gunTypes":[0,2,1],"gunType":0})");
  GunType chosen = GunType::HandGun;
  int calls = 0;
  auto co = Open(chosen, calls);
  ASSERT_EQ(ui->gunList()->buttons().size(), 3u);
  EXPECT_EQ(Button(1)->gunType(), GunType::ShotGun) << "list order";
  // Two clicks in one frame: the first in list order wins (here the shot gun, before the machine gun).
  Click(Button(2));
  // Clicked in the reverse of list order, so a rule that took the earliest click would pick the
  // machine gun and fail the checks below.
  Click(Button(1));
  EXPECT_TRUE(co->MoveNext());
  eng->Frame(kDt);
  EXPECT_FALSE(Button(0)->selected());
  EXPECT_TRUE(Button(1)->selected());
  EXPECT_FALSE(Button(2)->selected());
  // A click and a close in the same frame: the clicked gun is handed back.
  Click(Button(2));
  Click(ui->gunList()->closeButton());
  EXPECT_FALSE(co->MoveNext());
  // The earlier choice of the shot gun was not reported: the callback runs once, on closing, with
  // the final gun.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(chosen, GunType::MachineGun);
}

// Holds a fake advertisement service and the record of what the reward routine reported: whether
// it was claimed, how often it completed and how many sounds had played by then.
class RewardTest : public ScreensTest {
 protected:
  // Launch comes first because it creates the effect manager whose services are replaced here.
  void SetUp() override {
    ScreensTest::SetUp();
    Launch();
    effect->services.rewardedReady = [] { return true; };
    // Keeps the end callback instead of calling it, so a test can leave the advertisement running
    // and later end it either way. The returned number tells whether it started; 0 means it did.
    effect->services.showRewarded = [this](std::function<void()>, std::function<void(bool)> onEnd) {
      ++shows;
      pendingEnd = std::move(onEnd);
      return showResult;
    };
  }
  // Notes the number of sounds at the moment of the report, which lets a test tell whether the
  // sound came before or after it. The lambda uses the fixture, so the routine must not outlive
  // the test.
  std::unique_ptr<ManualCoroutine> Play(RewardData reward, bool ad) {
    return std::make_unique<ManualCoroutine>(effect->CoPlayReward2(reward, ad, [this](bool c) {
      claimed = c;
      ++completions;
      soundsAtCompletion = sounds.size();
    }));
  }
  Reward2* window() { return effect->rewardWindow(); }

  int showResult = 0, shows = 0, completions = 0;
  bool claimed = false;
  size_t soundsAtCompletion = 0;
  std::function<void(bool)> pendingEnd;
};

TEST_F(RewardTest, AGunRewardWithoutAdvertisementIsClaimedAfterFourSecondsWithTheSound) {
  // The window must time itself by the unscaled clock; on the game clock its four seconds would
  // never pass.
  eng->time().set_timeScale(0);
  auto co = Play(RewardData::SetGun(GunType::MachineGun), false);
  EXPECT_TRUE(Shown(window()));
  EXPECT_FALSE(Shown(window()->rewardButton()));
  EXPECT_FALSE(Shown(window()->skipButton()));
  EXPECT_EQ(window()->itemRoot()->children().size(), 1u) << "the gun model is shown";
  int frames = RunToEnd(*co);
  EXPECT_GE(frames, 4 * 60 - 1);
  // Four seconds are 240 frames, and 239 to 242 are accepted.
  EXPECT_LE(frames, 4 * 60 + 2);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(claimed);
  EXPECT_EQ(sounds, std::vector<std::string>{"reward"});
  // No sound had played when the claim was reported, though one is in the list by the end.
  EXPECT_EQ(soundsAtCompletion, 0u) << "the sound follows the report";
  EXPECT_FALSE(Shown(window()));
}

TEST_F(RewardTest, AdvertisementOutcomes) {
  struct Case {
    const char* name;
    int showResult;   // what starting the advertisement returns
    bool skip;        // press skip instead of reward
    bool succeeds;    // how a started advertisement ends
    bool claimed;
  };
  for (Case c : {Case{"another advertisement running", 3, false, false, false},
                 Case{"skip", 0, true, false, false}, Case{"watched", 0, false, true, true},
                 Case{"closed early", 0, false, false, false}}) {
    showResult = c.showResult;
    // All cases share one fixture, so counters, sounds and the pending callback are cleared to
    // keep one case from satisfying the next.
    shows = completions = 0;
    sounds.clear();
    pendingEnd = nullptr;
    data->game.ad.prevRewardAd = false;
    // Gives the routine access to the game data, where the flag checked at the end of each case is
    // kept.
    effect->services.data = data.get();
    auto co = Play(RewardData::SetGun(GunType::ShotGun), true);
    EXPECT_TRUE(Shown(window()->rewardButton())) << c.name;
    EXPECT_TRUE(Shown(window()->skipButton())) << c.name;
    Frames(1);
    EXPECT_TRUE(co->MoveNext()) << "waits for a press";
    Click(c.skip ? window()->skipButton() : window()->rewardButton());
    // Stored before the frame runs, because it tells whether this very press ended the routine.
    bool running = co->MoveNext();
    eng->Frame(kDt);
    // Skipping, or a start that returns anything but 0, leaves no advertisement to wait for, so no
    // end callback is used.
    if (c.skip || c.showResult != 0) {
      EXPECT_FALSE(running) << c.name << ": declines at once";
    } else {
      EXPECT_TRUE(running) << c.name << ": waits for the advertisement";
      ASSERT_TRUE(pendingEnd) << c.name;
      pendingEnd(c.succeeds);
      RunToEnd(*co);
    }
    // A refused start still counts as one attempt; only skipping makes none.
    EXPECT_EQ(shows, c.skip ? 0 : 1) << c.name;
    EXPECT_EQ(completions, 1) << c.name;
    EXPECT_EQ(claimed, c.claimed) << c.name;
    // The flag follows the claim, not the attempt: it stays false when the advertisement is closed
    // early.
    EXPECT_EQ(data->game.ad.prevRewardAd, c.claimed) << c.name;
    EXPECT_EQ(sounds, std::vector<std::string>{"reward"}) << c.name << ": played after a decline too";
  }
}

TEST_F(RewardTest, NoAdvertisementReadyReportsNothingClaimedWithoutAWindow) {
  effect->services.rewardedReady = [] { return false; };
  auto co = Play(RewardData::SetSkin("PlayerSkinStripe"), true);
  // The routine finishes without waiting for a press, so the report must already have been made,
  // exactly once.
  EXPECT_FALSE(co->MoveNext());
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(claimed);
  EXPECT_FALSE(Shown(window()));
  EXPECT_TRUE(sounds.empty());
}

TEST_F(RewardTest, OnlyTheMachineGunAndShotGunCarryADescription) {
  struct Case {
    RewardData reward;
    const char* text;
  };
  for (const Case& c : {Case{RewardData::SetGun(GunType::MachineGun), "Long press for\ncontinuous firing!"},
                        Case{RewardData::SetGun(GunType::ShotGun), "Fires many bullets\nat once!"},
                        Case{RewardData::SetGun(GunType::HandGun), nullptr},
                        Case{RewardData::SetSkin("PlayerSkinVessix"), nullptr}}) {
    // Without an advertisement each reward claims itself after about four seconds, so running to
    // the end closes the window before the next case opens it.
    auto co = Play(c.reward, false);
    engine::Text* d = window()->description();
    EXPECT_EQ(d->gameObject()->activeSelf(), c.text != nullptr);
    if (c.text) {
      EXPECT_EQ(d->text(), c.text);
    }
    EXPECT_NE(window()->titleImage()->sprite(), nullptr);
    EXPECT_NE(window()->nameImage()->sprite(), nullptr);
    RunToEnd(*co);
  }
}

// Plays the overlay twice, once claimed and once declined, and compares the whole list of states
// passed through. A state is noted only when it differs from the last one, once after Play and
// once after each frame.
TEST_F(ScreensTest, RewardOverlayReachesEveryStateInOrder) {
  Launch();
  RewardOverRay* overlay = effect->rewardOverlay();
  overlay->PrepareByOpenedItem();
  overlay->SetTitle("NEW WEAPON!");
  overlay->SetReward(effect->BuildRewardModel(RewardData::SetGun(GunType::ShotGun)), {0, 0, 0}, {0, 0, 0}, 0.5f);
  bool claimCalled = false, completed = false;
  std::vector<RewardOverRay::State> seen{overlay->state()};
  // The claim button only runs this callback; calling Claim inside it is what moves the overlay on
  // to PlayClaim. The decline callback further down needs no such call to reach Close.
  overlay->Play([&] { claimCalled = true; overlay->Claim(); }, [] {}, [&] { completed = true; });
  if (overlay->state() != seen.back()) seen.push_back(overlay->state());
  // The limit of 480 frames, eight seconds, makes an overlay that gets stuck fail the checks
  // instead of hanging the test.
  for (int i = 0; i < 60 * 8 && !completed; ++i) {
    // Presses at i = 59, 119 and so on, at most once a second, so the overlay has to keep waiting
    // until a press comes.
    if (overlay->state() == RewardOverRay::State::WaitClaimOrDecline && i % 60 == 59) Click(overlay->claim());
    eng->Frame(kDt);
    if (overlay->state() != seen.back()) seen.push_back(overlay->state());
  }
  using S = RewardOverRay::State;
  EXPECT_EQ(seen, (std::vector<S>{S::PrePlay, S::Appear, S::WaitClaimOrDecline, S::PlayClaim, S::Close}));
  EXPECT_TRUE(claimCalled);
  EXPECT_TRUE(completed);
  EXPECT_FALSE(overlay->window()->activeSelf());

  // Declined: straight from waiting to closing; no claim.
  overlay->PrepareByOpenedItem();
  // The same overlay is used again: preparing it must bring it back from Close to its first state.
  EXPECT_EQ(overlay->state(), S::PrePlay);
  completed = claimCalled = false;
  bool declined = false;
  seen = {overlay->state()};
  overlay->Play([&] { claimCalled = true; }, [&] { declined = true; }, [&] { completed = true; });
  if (overlay->state() != seen.back()) seen.push_back(overlay->state());
  for (int i = 0; i < 60 * 8 && !completed; ++i) {
    // Pressed as soon as waiting is seen, unlike the claim above, so the waiting state may be very
    // short here.
    if (overlay->state() == S::WaitClaimOrDecline) Click(overlay->decline());
    eng->Frame(kDt);
    if (overlay->state() != seen.back()) seen.push_back(overlay->state());
  }
  // PlayClaim must be missing, since declining goes straight to closing.
  EXPECT_EQ(seen, (std::vector<S>{S::PrePlay, S::Appear, S::WaitClaimOrDecline, S::Close}));
  EXPECT_TRUE(declined);
  EXPECT_FALSE(claimCalled);
  EXPECT_TRUE(completed);
}

}  // namespace
