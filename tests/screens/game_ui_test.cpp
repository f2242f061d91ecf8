// The in-level screen: the layout choice, the banners in unscaled time, the reward routine's
// ownership and decline rules, and the vibration toggle's saving.
#include "engine/core/log.h"
#include "game/level/level_progress.h"
#include "game/ui/gun_list.h"
#include "game/ui/reward2.h"
#include "screens_fixture.h"

namespace {

// Drives the in-level screen in an engine of its own, built by the fixture's Launch from a small
// save record. The tests start a routine of the interface manager, step it by hand between engine
// frames, and compare the visible widgets, the user data and the log with what the rules demand.
// Where both layouts matter, a loop repeats the test with the slim switch off and on. Pointers
// taken from the interface are good only until the next Launch, which destroys the engine.
TEST_F(ScreensTest, TheSlimSwitchMakesTheSlimWidgetsActiveAndItsWeaponButtonOpensTheList) {
  for (bool slim : {false, true}) {
    // Launch writes its record only when no save exists, so the folder is emptied to keep the
    // second layout from inheriting the first one's save.
    std::filesystem::remove_all(dir);
    slimUi = slim;
    Launch();
    // The loop reads the active widgets: they must be the visible ones of the chosen layout.
    const GameUiManager::Layout& chosen = slim ? screen.slim : screen.regular;
    EXPECT_EQ(ui->activeWeaponButton(), chosen.weaponButton.get());
    EXPECT_EQ(ui->activeRetryButton(), chosen.retryButton.get());
    EXPECT_EQ(ui->activeVibrationButton(), chosen.vibrationButton.get());
    EXPECT_EQ(ui->activeLevelProgress(), chosen.levelProgress.get());
    EXPECT_TRUE(Shown(ui->activeWeaponButton()));
    EXPECT_TRUE(Shown(ui->activeRetryButton()));
    EXPECT_TRUE(Shown(ui->activeLevelProgress()));
    EXPECT_FALSE(Shown(ui->skinRewardButton()));
    EXPECT_FALSE(Shown(ui->header())) << "a release build hides the header";

    // Pressing the weapon button the loop reads runs the list, which slides in and shows buttons.
    Click(ui->activeWeaponButton());
    // Read before any frame runs, as the routine started below belongs to the same frame as the
    // click.
    ASSERT_TRUE(ui->activeWeaponButton()->justClicked());
    ManualCoroutine co(ui->CoOpenGunList(*data));
    Frames(1);
    EXPECT_TRUE(Shown(ui->gunList()->panel())) << (slim ? "slim" : "regular");
    EXPECT_FALSE(Shown(ui->activeWeaponButton())) << "hidden while the list is open";
    EXPECT_EQ(ui->gunLists, 1);
    EXPECT_EQ(ui->gunList()->buttons().size(), 1u);
  }
}

TEST_F(ScreensTest, BannersPopAndHoldInRealTimeWhileTheGameClockIsStopped) {
  Launch();
  // With the scale at 0 the game clock stands still, so a banner timed by it would never finish
  // and the loop below would not end.
  eng->time().set_timeScale(0);
  struct Case {
    bool clear;
    engine::GameObject* banner;
    const char* log;
  };
  for (Case c : {Case{true, ui->successBanner(), "[GameUiManager.CoClearLevel]"},
                 Case{false, ui->failedBanner(), "[GameUiManager.CoFailedLevel]"}}) {
    engine::LogCapture log;
    ManualCoroutine co(c.clear ? ui->CoClearLevel(*data) : ui->CoFaileLevel(*data));
    EXPECT_TRUE(log.Contains(c.log));
    EXPECT_TRUE(c.banner->activeSelf());
    EXPECT_FALSE(Shown(ui->activeRetryButton()));
    EXPECT_FALSE(Shown(ui->activeWeaponButton()));
    EXPECT_FALSE(Shown(ui->activeVibrationButton()));
    float peak = 0;
    int frames = 0;
    while (co.MoveNext()) {
      // Sampled right after MoveNext, so each scale the routine sets is seen, including the short
      // overshoot above 1.
      peak = std::max(peak, c.banner->transform()->localScale().x);
      eng->Frame(kDt);
      ++frames;
    }
    // 0.35 s of pop and 2 s of hold, at 60 frames a real second, whatever the time scale.
    EXPECT_GE(frames, static_cast<int>(2.35f * 60) - 1);
    // 2.35 s at 60 frames a second is about 141 frames; 140 to 144 are accepted.
    EXPECT_LE(frames, static_cast<int>(2.35f * 60) + 3);
    EXPECT_GT(peak, 1.05f) << "pops slightly above full size";
    EXPECT_FLOAT_EQ(c.banner->transform()->localScale().x, 1) << "and settles at 1";
    EXPECT_FALSE(c.banner->activeSelf());
  }
}

TEST_F(ScreensTest, ARewardAlreadyOwnedChangesNothingWhereverItStands) {
  // The saved guns are listed as shot gun, hand gun, machine gun, so the rewards below match the
  // first, middle and last entries. The machine gun is the one in use.
  Launch(R"({"canSkipGdprCheck":true,"gunTypes":[2,0,1],"gunType":1,"skinName":"PlayerSkinDot"})");
  for (RewardData reward : {RewardData::SetGun(GunType::ShotGun), RewardData::SetGun(GunType::HandGun),
                            RewardData::SetGun(GunType::MachineGun), RewardData::SetSkin("PlayerSkinDot")}) {
    engine::LogCapture log;
    ManualCoroutine co(ui->CoPlayReward(data->user, reward, false, *effect));
    EXPECT_FALSE(co.MoveNext()) << "ends at once";
    EXPECT_TRUE(log.Contains("すでに所持しています"));
    EXPECT_FALSE(Shown(effect->rewardWindow()));
    EXPECT_TRUE(Shown(ui->activeRetryButton()));
  }
  // The order is compared too: an owned gun must be neither added again nor moved within the list.
  EXPECT_EQ(data->user.gunTypes, (std::vector<GunType>{GunType::ShotGun, GunType::HandGun, GunType::MachineGun}));
  EXPECT_EQ(data->user.gunType, GunType::MachineGun);
  EXPECT_EQ(data->user.skinName, "PlayerSkinDot");
  EXPECT_TRUE(sounds.empty());
}

TEST_F(ScreensTest, AClaimedRewardIsKeptAndADeclinedOneRestoresTheScreenOnly) {
  Launch(R"({"canSkipGdprCheck":true,"gunTypes":[0],"gunType":0,"skinName":"PlayerSkinDefault"})");
  // Declined: an advertisement reward with none ready.
  effect->services.rewardedReady = [] { return false; };
  {
    // The reward asks for an advertisement while none is ready, which counts as declining. The
    // block destroys this routine before the next one starts.
    ManualCoroutine co(ui->CoPlayReward(data->user, RewardData::SetGun(GunType::ShotGun), true, *effect));
    RunToEnd(co);
  }
  EXPECT_EQ(data->user.gunTypes, std::vector<GunType>{GunType::HandGun});
  EXPECT_EQ(data->user.gunType, GunType::HandGun);
  EXPECT_TRUE(Shown(ui->activeRetryButton()));
  EXPECT_TRUE(Shown(ui->activeLevelProgress()));
  EXPECT_FALSE(Shown(ui->activeWeaponButton())) << "back with the next level";

  // Claimed without an advertisement: the skin is worn and saved.
  {
    ManualCoroutine co(ui->CoPlayReward(data->user, RewardData::SetSkin("PlayerSkinTiger"), false, *effect));
    // Still running means the window is open, so the level progress can be checked while it is
    // covered.
    EXPECT_TRUE(co.MoveNext());
    EXPECT_FALSE(Shown(ui->activeLevelProgress())) << "hidden behind the window";
    RunToEnd(co);
  }
  EXPECT_EQ(data->user.skinName, "PlayerSkinTiger");
  // Saving may still be going on when the routine ends. Without this wait, the load below could
  // read the older record.
  data->user.WaitForSaves();
  EXPECT_EQ(UserData::Load().skinName, "PlayerSkinTiger") << "saved";
  EXPECT_TRUE(Shown(ui->activeLevelProgress()));
}

TEST_F(ScreensTest, VibrationIsSavedAtOnceAndShownAfterARestart) {
  for (bool slim : {false, true}) {
    // Without this the slim pass would start from the save of the regular pass, where vibration is
    // already off, and the first icon check would fail.
    std::filesystem::remove_all(dir);
    slimUi = slim;
    Launch(R"({"canSkipGdprCheck":true,"vibration":true})");
    VibrationButton* v = ui->activeVibrationButton();
    EXPECT_TRUE(v->onIcon()->activeSelf());
    EXPECT_FALSE(v->offIcon()->activeSelf());
    v->OnClick(*data);
    EXPECT_FALSE(v->onIcon()->activeSelf());
    EXPECT_TRUE(v->offIcon()->activeSelf());
    data->user.WaitForSaves();
    EXPECT_FALSE(UserData::Load().vibration) << "saved at once";

    Launch("");  // restart on the same save
    // Fetched again because the restart destroyed the engine that held the earlier button.
    v = ui->activeVibrationButton();
    EXPECT_FALSE(data->user.vibration);
    EXPECT_FALSE(v->onIcon()->activeSelf()) << (slim ? "slim" : "regular");
    EXPECT_TRUE(v->offIcon()->activeSelf());
  }
}

}  // namespace
