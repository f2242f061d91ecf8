// The review prompt, the consent dialog and the no-connection window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/platform/input_state.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/dialogs/dialog_button.h"
#include "game/dialogs/gdpr_dialog.h"
#include "game/dialogs/no_connection_window.h"
#include "game/dialogs/review.h"
#include "game/flow/tessel/manual_coroutine.h"
#include "sdk/review/review_service.h"

namespace {

// A device of any platform and language that records the pages it was asked to open.
class FakeDevice final : public engine::Device {
 public:
  engine::RuntimePlatform platform_ = engine::RuntimePlatform::LinuxPlayer;
  engine::SystemLanguage language = engine::SystemLanguage::English;
  std::vector<std::string> opened;
  engine::RuntimePlatform platform() const override { return platform_; }
  engine::SystemLanguage systemLanguage() const override { return language; }
  std::string appVersion() const override { return "0"; }
  engine::NetworkReachability internetReachability() const override {
    return engine::NetworkReachability::ReachableViaLocalAreaNetwork;
  }
  bool OpenURL(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
};

// Gives each test its own engine, with the fake device provided as its engine::Device. The test
// keeps a pointer to that device, so it can change the platform or language midway and read the
// opened pages. Holder adds no behaviour; it only gives the review a component to be hosted by.
class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsoleLevel(engine::LogLevel::Off);
    device = std::make_shared<FakeDevice>();
    eng.Provide<engine::Device>(device);
    host = eng.scene().CreateGameObject("Host")->AddComponent<Holder>();
  }
  // The console level is set through a static call and outlives the fixture, so it is put back for
  // the tests that follow.
  void TearDown() override { engine::Log::SetConsoleLevel(engine::LogLevel::Info); }
  class Holder final : public engine::ComponentBase<Holder> {};

  engine::Engine eng;
  std::shared_ptr<FakeDevice> device;
  Holder* host = nullptr;
};

TEST_F(DialogsTest, ReviewOnAPlatformThatIsNeitherAndroidNorIosEndsAtOnce) {
  sdk::ScriptedReviewService service;
  Review review(host, &service, device.get());
  engine::LogCapture log;
  engine::Routine r = review.CoReview();
  EXPECT_FALSE(r.MoveNext()) << "ends in its first advance";
  EXPECT_TRUE(log.Contains("[ReviewManager.CoReview]"));
  EXPECT_EQ(service.requestCount(), 0);

  device->platform_ = engine::RuntimePlatform::IPhonePlayer;
  EXPECT_FALSE(review.CoReview().MoveNext()) << "the iOS flow has nothing to wait for";
}

// Plays the store's side by hand: the request is answered first, then the launch, with frames in
// between for the flow to notice each answer. A failed request must end the prompt without a
// launch, a failed launch still counts as one, and either failure logs exactly one error.
TEST_F(DialogsTest, AndroidReviewWaitsForTheFlowAndLogsErrorCodes) {
  device->platform_ = engine::RuntimePlatform::Android;
  struct Case {
    sdk::ReviewErrorCode request, launch;
    int launches;
    const char* logged;  // error line, or "" for none
  };
  const Case cases[] = {
      {sdk::ReviewErrorCode::NoError, sdk::ReviewErrorCode::NoError, 1, ""},
      {sdk::ReviewErrorCode::ServiceUnavailable, sdk::ReviewErrorCode::NoError, 0, "ServiceUnavailable"},
      {sdk::ReviewErrorCode::NoError, sdk::ReviewErrorCode::InternalError, 1, "InternalError"},
  };
  for (const Case& c : cases) {
    sdk::ScriptedReviewService service;
    Review review(host, &service, device.get());
    engine::LogCapture log;
    Tessel::ManualCoroutine co(review.CoReview());
    // This holds before the test's first MoveNext, so building the coroutine has already taken the
    // flow to its first wait.
    EXPECT_TRUE(review.waiting()) << "the platform flow began at once";
    eng.Frame(0.1f);
    EXPECT_TRUE(co.MoveNext());
    // The 42 is a marker: finding it in lastLaunchedInfo below shows that the launch was given the
    // info from this request.
    service.CompleteRequest(c.request, {42});
    eng.Frame(0.1f);
    eng.Frame(0.1f);
    // Called in the failed request case as well, where nothing was launched; the launch count must
    // still be 0.
    service.CompleteLaunch(c.launch);
    eng.Frame(0.1f);
    // This advance may still report work, so its result is not checked; the next one must report
    // the end.
    co.MoveNext();
    EXPECT_FALSE(co.MoveNext()) << "the prompt is over";
    EXPECT_EQ(service.launchCount(), c.launches);
    if (c.launches) {
      EXPECT_EQ(service.lastLaunchedInfo(), 42);
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), *c.logged ? 1 : 0);
    if (*c.logged) {
      EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.logged));
    }
  }
}

TEST_F(DialogsTest, ConsentDialogOpensThePolicyAndEndsOnAcceptance) {
  engine::GameObject* parent = eng.scene().CreateGameObject("GdprRoot");
  Tessel::ManualCoroutine co(GdprDialog::CoShow(eng.scene(), parent));
  auto dialogs = parent->GetComponentsInChildren<GdprDialog>();
  ASSERT_EQ(dialogs.size(), 1u);
  engine::GameObject* dialogObject = dialogs[0]->gameObject();
  auto buttons = dialogObject->GetComponentsInChildren<DialogButton>();
  ASSERT_EQ(buttons.size(), 2u);
  // The buttons are told apart by label, so the test does not depend on the order in which the
  // dialog creates them.
  DialogButton* policy = buttons[0]->label == "Accept" ? buttons[1] : buttons[0];
  DialogButton* accept = buttons[0]->label == "Accept" ? buttons[0] : buttons[1];
  ASSERT_NE(dialogObject->GetComponentInChildren<engine::Text>(), nullptr);

  engine::LogCapture log;
  policy->Click();
  EXPECT_EQ(device->opened, (std::vector<std::string>{GdprDialog::kPrivacyPolicyUrl}));
  EXPECT_TRUE(log.Contains("OnClickGdprPrivacyPolicy"));
  // Opening the policy is not consent, so the coroutine has to keep waiting after that click.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(co.MoveNext()) << "waits for acceptance";
  // A real tap on the accept button, through the screen UI.
  engine::InputState& input = engine::InputState::Install(eng);
  eng.Frame(0.02f);  // lays the screen out
  const engine::Rect r = accept->GetComponent<engine::RectTransform>()->worldRect();
  const engine::Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
  // The press and the release get a frame each, so that the UI sees both phases of the tap at the
  // button's centre.
  input.InjectTouch(0, centre, engine::TouchPhase::Began);
  eng.Frame(0.02f);
  input.InjectTouch(0, centre, engine::TouchPhase::Ended);
  eng.Frame(0.02f);
  EXPECT_TRUE(log.Contains("OnClickGdprAccept"));
  co.MoveNext();
  EXPECT_TRUE(co.Idle());
  eng.Frame(0.1f);
  EXPECT_TRUE(parent->GetComponentsInChildren<GdprDialog>().empty()) << "the dialog is removed";
}

class NoConnectionTest : public DialogsTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, because it provides the device whose language the window's
    // text depends on. The frame after creation lets the window start before a test shows it.
    DialogsTest::SetUp();
    window = Tessel::NoConnectionWindow::Create(eng.scene(), nullptr);
    eng.Frame(0.016f);
  }
  Tessel::NoConnectionWindow* window = nullptr;
};

// One window is shown again for each language, so Show has to choose the text afresh on every
// call. Traditional Chinese and Korean get the fallback text, not the one of a related language.
TEST_F(NoConnectionTest, ShowPicksTheLanguageText) {
  using L = engine::SystemLanguage;
  const std::pair<L, const char*> cases[] = {
      {L::Chinese, Tessel::NoConnectionWindow::kTextChinese},
      {L::ChineseSimplified, Tessel::NoConnectionWindow::kTextChinese},
      {L::ChineseTraditional, Tessel::NoConnectionWindow::kTextOther},
      {L::Japanese, Tessel::NoConnectionWindow::kTextJapanese},
      {L::Korean, Tessel::NoConnectionWindow::kTextOther},
      {L::English, Tessel::NoConnectionWindow::kTextOther},
  };
  for (auto [language, text] : cases) {
    device->language = language;
    window->Show();
    EXPECT_EQ(window->text->text(), text);
  }
  EXPECT_EQ(std::string(Tessel::NoConnectionWindow::kTextOther), "Can't load data\nCheck your connection");
}

TEST_F(NoConnectionTest, HideRightAfterShowShrinksFromWhereItGotAndThenDisappears) {
  EXPECT_FALSE(window->visible()) << "hidden from the start";
  window->Show();
  EXPECT_TRUE(window->visible());
  EXPECT_TRUE(window->blackScreen->enabled());
  eng.Frame(0.02f);
  const float reached = window->current();
  EXPECT_NEAR(reached, 0.32f, 1e-5) << "0 + (1 - 0) x 0.02 x 16";
  // At 0.32 the frame's scale is 0.32 x 0.75 = 0.24 and the black screen's alpha is 0.32 x 0.5 =
  // 0.16, so both follow the one animated value.
  EXPECT_NEAR(window->frameTransform->localScale().x, reached * 0.75f, 1e-6);
  EXPECT_NEAR(window->blackScreen->color().a, reached * 0.5f, 1e-6);
  window->Hide();
  eng.Frame(0.02f);
  // Each frame of 0.02 s takes off 0.02 x 16 = 0.32 of what is left, so 0.32 becomes 0.32 x 0.68 =
  // 0.2176. A Hide that started from full size would give 0.68 here.
  EXPECT_NEAR(window->current(), reached * (1 - 0.32f), 1e-5) << "shrinks from where it got";
  EXPECT_TRUE(window->visible());
  int frames = 0;
  // From 0.2176 the value needs about 13 more frames at 0.68 each to fall below 1/512. The limit
  // of 1000 only stops a window that never hides from hanging the test.
  while (window->visible() && frames < 1000) {
    eng.Frame(0.02f);
    ++frames;
  }
  EXPECT_LT(window->current(), Tessel::NoConnectionWindow::kHiddenBelow);
  // Dividing by 0.68 undoes the last step: about 0.00145 goes back to 0.00213, which is still
  // above 1/512, about 0.00195.
  EXPECT_GT(window->current() / (1 - 0.32f), Tessel::NoConnectionWindow::kHiddenBelow) << "gone on the first frame below 1/512";
  EXPECT_FALSE(window->blackScreen->enabled());
}

}  // namespace
