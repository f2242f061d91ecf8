// The hidden tap code and the older manager's corner gesture.
#include "engine/platform/input_state.h"
#include "game/ads/ad_manager_old.h"
#include "game/ads/hidden_command.h"
#include "tests/ads/ad_fixture.h"

namespace adtest {
namespace {

// Tests two ways of opening the mediation debugger: a digit code tapped on a screen split into a 3
// x 3 keypad, and four fingers held in the corners. The first tests feed HiddenCommand one press
// state per Query on a 300 x 600 screen, and a further one sends touches through the engine to a
// manager. The CornerGesture tests hand touch lists and time steps straight to the older manager.
constexpr float W = 300, H = 600;

// Cell centres of the keypad digits ("7 8 9" at the top).
engine::Vector2 Cell(char digit) {
  // Takes '1' to '9', with y growing upwards. For '7', d is 6, so column 0 and row 2 give the
  // point (50, 500).
  const int d = digit - '1';
  return {(static_cast<float>(d % 3) + 0.5f) * W / 3, (static_cast<float>(d / 3) + 0.5f) * H / 3};
}

TEST(HiddenCommand, CodeInOrderFiresOnceEvenAfterOtherTaps) {
  Tessel::HiddenCommand cmd("7913");
  int matches = 0;
  cmd.set_onMatch([&] { ++matches; });
  for (char c : std::string("55") + "7913" + "1") {
    cmd.Query({Cell(c), true}, W, H);
    cmd.Query({Cell(c), false}, W, H);
  }
  EXPECT_EQ(matches, 1);
  // The word keeps as many digits as the code has, dropping the oldest: after 5, 5, 7, 9, 1, 3, 1
  // the last four remain.
  EXPECT_EQ(cmd.word(), "9131");
}

TEST(HiddenCommand, AHeldPressAddsOneDigitAndTheScreenEdgeAddsNone) {
  Tessel::HiddenCommand cmd("123");
  for (int frame = 0; frame < 5; ++frame) cmd.Query({Cell('1'), true}, W, H);
  cmd.Query({Cell('1'), false}, W, H);
  // Until enough digits have come in, the word is padded with spaces on the left to the length of
  // the code.
  EXPECT_EQ(cmd.word(), "  1");
  // Valid positions run from 0 up to, but not including, the width and height, so x = 300 and y =
  // 600 are already outside.
  for (engine::Vector2 edge : {engine::Vector2{W, 10}, engine::Vector2{10, H}, engine::Vector2{-1, 10}}) {
    cmd.Query({edge, true}, W, H);
    cmd.Query({edge, false}, W, H);
  }
  EXPECT_EQ(cmd.word(), "  1");
  cmd.Query({{W - 0.5f, H - 0.5f}, true}, W, H);
  // No release has been sent yet, so the digit is added on the press.
  EXPECT_EQ(cmd.word(), " 19") << "the last pixel is still the top-right cell";
}

TEST_F(AdFixture, TapCodeOpensTheMediationDebuggerOnceStarted) {
  auto* cmd = eng->scene().CreateGameObject("Hidden")->AddComponent<Tessel::HiddenCommand>("12");
  WriteKeys();
  data = std::make_unique<Data>();
  ad = eng->scene().CreateGameObject("AdManager")->AddComponent<AdManager>();
  // The manager is built by hand here, since the tap code component must be passed to Setup before
  // Initialize.
  ad->Setup({.hiddenCommand = cmd, .admixRoot = nullptr, .admixPrefab = nullptr});
  ad->Initialize(*data);
  ad->FlushSaveFile();
  mediation->CompleteInitialization(sdk::ConsentDialogState::DoesNotApply);
  ad->StartAd(0);
  // Taps through the screen UI on the 540 x 960 screen: bottom-left, then bottom-middle.
  engine::InputState& input = engine::InputState::Install(*eng);
  // Cells are 180 x 320 pixels on this screen, so these points are the centres of '1' and '2'.
  for (engine::Vector2 p : {engine::Vector2{90, 160}, engine::Vector2{270, 160}}) {
    input.InjectTouch(0, p, engine::TouchPhase::Began);
    Frames(3);  // held over several frames: still one digit
    input.InjectTouch(0, p, engine::TouchPhase::Ended);
    Frames(1);
  }
  EXPECT_EQ(cmd->word(), "12");
  EXPECT_EQ(mediation->Count("ShowMediationDebugger"), 1);
}

class CornerGesture : public AdFixture {
 protected:
  void SetUp() override {
    AdFixture::SetUp();
    old = eng->scene().CreateGameObject("Old")->AddComponent<Tessel::HcAd::AdManagerOld>();
  }
  static std::vector<engine::Touch> Touches(std::initializer_list<engine::Vector2> points) {
    std::vector<engine::Touch> out;
    int id = 0;
    for (auto p : points) out.push_back(engine::Touch{id++, p, {}, engine::TouchPhase::Stationary, 1});
    return out;
  }
  void Hold(const std::vector<engine::Touch>& t, float seconds) {
    // Feeds steps of 0.5 s, so 9 s makes 18 calls. The small margin keeps rounding from adding one
    // more.
    for (float s = 0; s < seconds - 1e-4f; s += 0.5f) old->UpdateCornerGesture(t, 400, 800, 0.5f);
  }
  Tessel::HcAd::AdManagerOld* old = nullptr;
  // Width 400, height 800: corners are 100 × 200 pixels.
  std::vector<engine::Touch> corners = Touches({{5, 795}, {395, 795}, {5, 5}, {300, 200}});  // last: on the edge
};

TEST_F(CornerGesture, TenSecondsOnAllFourCornersOpenTheDebuggerAndALiftRestarts) {
  Hold(corners, 9);
  Hold(Touches({{5, 795}, {395, 795}, {5, 5}}), 0.5f);  // one finger lifted
  EXPECT_EQ(old->debuggerTime(), 0);
  // Without the restart, these 9.5 s on top of the first 9 would have passed ten seconds and
  // opened the debugger.
  Hold(corners, 9.5f);
  EXPECT_EQ(mediation->Count("ShowMediationDebugger"), 0);
  Hold(corners, 1);
  EXPECT_EQ(mediation->Count("ShowMediationDebugger"), 1);
  EXPECT_EQ(old->debuggerTime(), 0) << "the count starts over";
  EXPECT_EQ(mediation->calls(), (std::vector<std::string>{"ShowMediationDebugger"}))
      << "with empty keys nothing else reaches the SDK";
  EXPECT_EQ(mediation->OnSdkInitializedEvent.count(), 1u);
  // This test never completes the SDK's initialization, so the manager stays uninitialized and
  // turns the interstitial down.
  EXPECT_FALSE(old->maxInitialized());
  EXPECT_FALSE(old->TryShowMaxInterstitial());
}

TEST_F(CornerGesture, FiveTouchesOrTwoInOneCornerNeverCount) {
  auto five = corners;
  five.push_back(engine::Touch{9, {200, 400}, {}, engine::TouchPhase::Stationary, 1});
  Hold(five, 12);
  // The first two points share a corner, which leaves another one empty although four fingers are
  // down. Each hold lasts 12 s, so time alone would be enough.
  Hold(Touches({{5, 795}, {6, 790}, {5, 5}, {395, 5}}), 12);
  Hold(Touches({{5, 795}, {395, 795}, {5, 5}, {299, 200}}), 12);  // just outside the corner
  EXPECT_EQ(mediation->Count("ShowMediationDebugger"), 0);
}

}  // namespace
}  // namespace adtest
