// The prototype framework: level order and wrapping, number keys, what the main button forwards,
// the result calls' state rule, and the three levels won and lost by taps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/platform/input_state.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/framework/main_button.h"
#include "game/framework/proto_autoplay.h"
#include "game/framework/manager.h"
#include "game/framework/proto_levels.h"
#include "game/framework/proto_scene.h"
#include "game/framework/sample_manager.h"

namespace {

using Corvalen::Draftwell::MainButton;
using Corvalen::Draftwell::Manager;
using State = Manager::State;

constexpr float kDt = 1.0f / 60.0f;

void Frames(engine::Engine& e, int n) {
  for (int i = 0; i < n; ++i) e.Frame(kDt);
}
// The cast drops the fraction and the extra frame makes up for it, so at least s seconds pass:
// 0.36 s is 21.6 frames, cut to 21, run as 22.
void Seconds(engine::Engine& e, float s) { Frames(e, static_cast<int>(s / kDt) + 1); }

// One press and release of touch 0 at the screen's centre.
void Tap(engine::Engine& e) {
  // The press and the release each get a frame of their own, so a tap moves the game on by two
  // frames.
  auto& input = *e.Get<engine::InputState>();
  input.InjectTouch(0, {270, 480}, engine::TouchPhase::Began);
  e.Frame(kDt);
  input.InjectTouch(0, {270, 480}, engine::TouchPhase::Ended);
  e.Frame(kDt);
}

// ---- the sample manager in the prototype scene ----

class ProtoSceneTest : public ::testing::Test {
 protected:
  // Must stay above scene, whose initialiser builds into this engine.
  engine::Engine engine;
  proto::ProtoScene scene = proto::BuildProtoScene(engine);
  Manager& manager() { return *scene.manager; }
  // Finds the template by name, since a level in play is a copy named after its template with
  // "(Clone)" added. Gives -1 when there is no level or no name fits; templates that shared a name
  // would all read as the first.
  int CurrentTemplate() {
    auto* level = manager().currentLevel();
    for (size_t i = 0; i < scene.templates.size(); ++i)
      if (level && level->gameObject()->name() == scene.templates[i]->gameObject()->name() + "(Clone)")
        return static_cast<int>(i);
    return -1;
  }
  // Waits through the slide-in until the level takes taps.
  void UntilPlaying() {
    // Gives up after 120 frames, 2 s of game time, so a slide-in that never ends fails the test
    // and does not hang it. The ASSERT leaves this helper only; the calling test runs on.
    for (int i = 0; i < 120 && manager().state != State::Game; ++i) engine.Frame(kDt);
    ASSERT_EQ(manager().state, State::Game);
  }
};

TEST_F(ProtoSceneTest, LevelsPlayInOrderAndTheFourthIsTemplateZeroAgain) {
  EXPECT_EQ(CurrentTemplate(), 0);
  EXPECT_EQ(manager().state, State::PreGame);
  // A level waits 20 units to the side before play and is at the origin once play starts, which
  // the loop checks in each round.
  EXPECT_EQ(manager().levelRoot()->localPosition(), engine::Vector3(20, 0, 0));
  std::vector<int> played;
  for (int round = 0; round < 3; ++round) {
    UntilPlaying();
    played.push_back(CurrentTemplate());
    EXPECT_EQ(manager().levelRoot()->localPosition(), engine::Vector3(0, 0, 0));
    // Wins and losses both move on: complete label 0.35 s + 2 s, failed label 0.35 s + 1 s, slide 0.25 s.
    if (round % 2 == 0) manager().GameOver();
    else manager().Failed();
    // Rounds 0 and 2 are won and wait 2.6 s; round 1 is lost and waits 1.6 s. UntilPlaying then
    // takes up any frames still missing.
    Seconds(engine, 0.35f + (round % 2 == 0 ? 2.0f : 1.0f) + 0.25f);
  }
  UntilPlaying();
  played.push_back(CurrentTemplate());
  EXPECT_EQ(played, (std::vector<int>{0, 1, 2, 0}));
  // The index itself wraps to 0; it does not count on to 3.
  EXPECT_EQ(manager().levelIndex(), 0);
  // Exactly one level copy lives under the root.
  EXPECT_EQ(manager().levelRoot()->childCount(), 1);
}

TEST_F(ProtoSceneTest, KeyThreeJumpsToTemplateTwoAtOnce) {
  UntilPlaying();
  // The Ref turns false once its level is destroyed, so the check below can ask about the old
  // level without touching freed memory.
  engine::Ref<Corvalen::Draftwell::Level> old = manager().currentLevel();
  manager().GameOver();  // a result routine is running when the key comes
  auto& input = *engine.Get<engine::InputState>();
  // The key is down for exactly one frame, and that one frame must be enough for the jump.
  input.InjectKey("3", true);
  engine.Frame(kDt);
  input.InjectKey("3", false);
  EXPECT_FALSE(old) << "the old level is destroyed at once";
  EXPECT_EQ(CurrentTemplate(), 2);
  EXPECT_EQ(manager().state, State::PreGame);
  EXPECT_EQ(manager().levelRoot()->localPosition(), engine::Vector3(20, 0, 0));
  UntilPlaying();
  EXPECT_EQ(CurrentTemplate(), 2);
  // The interrupted result does not move on past the chosen level.
  Seconds(engine, 3.0f);
  // Three seconds outlast the 2.35 s a won level's label takes, so a result routine that had
  // survived the jump would have moved on to another level by now.
  EXPECT_EQ(CurrentTemplate(), 2);
  EXPECT_EQ(manager().levelIndex(), 2);
}

TEST_F(ProtoSceneTest, ASecondResultCallForTheSameLevelIsIgnored) {
  UntilPlaying();
  // Captures the log from here on. Its counts add up over the test: two refused results make 2
  // errors, and the refused GameStart below makes 3.
  engine::LogCapture log;
  manager().GameOver();
  manager().Failed();
  manager().GameOver();
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "stateが不正です"));
  engine.Frame(kDt);
  // The first call decides: GameOver came before Failed, so only the complete label is showing.
  EXPECT_TRUE(scene.manager->completeLabel()->gameObject()->activeSelf());
  EXPECT_FALSE(scene.manager->failedLabel()->gameObject()->activeSelf());
  // GameStart outside PreGame is refused the same way.
  manager().GameStart();
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 3);
  EXPECT_EQ(manager().state, State::GameOver);
}

TEST_F(ProtoSceneTest, TheResultLabelGrowsFromNothing) {
  UntilPlaying();
  manager().Failed();
  engine::Transform* label = scene.manager->failedLabel();
  EXPECT_TRUE(label->gameObject()->activeSelf());
  // Read before any frame has run, so the scale is still the starting value of the growth.
  EXPECT_EQ(label->localScale(), engine::Vector3(0, 0, 0));
  EXPECT_FALSE(scene.manager->completeLabel()->gameObject()->activeSelf());
  // Just past the 0.35 s the label takes to grow, and well short of the end of the 1 s it then
  // stays.
  Seconds(engine, 0.36f);
  EXPECT_NEAR(label->localScale().x, 1.0f, 1e-4f);
  Seconds(engine, 1.0f + 0.26f);
  // The next level is prepared: the labels are hidden again.
  EXPECT_FALSE(label->gameObject()->activeSelf());
  EXPECT_EQ(CurrentTemplate(), 1);
}

// Each level is won and lost by taps on the main button.
TEST_F(ProtoSceneTest, EachLevelIsWonAndLostByTaps) {
  struct Case {
    int level;
    bool win;
  };
  const Case cases[] = {{0, true}, {0, false}, {1, true}, {1, false}, {2, true}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + (c.win ? " won" : " lost"));
    // The jump works from any state, so each case can start on the finished level the previous one
    // left behind.
    manager().JumpToLevel(c.level);
    UntilPlaying();
    // The level's type decides how a win or a loss is set up, and its fields are set directly so
    // that the outcome does not hang on the timing of the tap.
    auto* level = dynamic_cast<proto::ProtoLevel*>(manager().currentLevel());
    ASSERT_NE(level, nullptr);
    if (auto* swing = dynamic_cast<proto::SwingStopLevel*>(level)) {
      swing->swingTime = c.win ? 0.0f : swing->period / 4;  // straight down, or at the far end of the swing
      Tap(engine);
    } else if (auto* overlap = dynamic_cast<proto::OverlapTapLevel*>(level)) {
      // The block sits on the target for a win and at the far negative end of its range for a
      // loss. Speed 0 holds it there while the tap's frames run.
      overlap->blockX = c.win ? overlap->targetX : -overlap->range;
      overlap->speed = 0;
      Tap(engine);
    } else if (auto* fill = dynamic_cast<proto::TapFillLevel*>(level)) {
      if (c.win) {
        // Taps until the level reports a result. The limit of 12 keeps a level that never fills
        // from looping for ever; the result check below then fails.
        for (int i = 0; i < 12 && fill->result() == 0; ++i) Tap(engine);
      } else {
        // One tap is too few to fill the level, so running out the time limit loses it.
        Tap(engine);
        Seconds(engine, fill->timeLimit);
      }
    }
    EXPECT_EQ(level->result(), c.win ? 1 : -1);
    EXPECT_EQ(manager().state, State::GameOver);
    EXPECT_EQ((c.win ? scene.manager->completeLabel() : scene.manager->failedLabel())->gameObject()->activeSelf(), true);
    // Taps after the result change nothing.
    Tap(engine);
    // The tap's two frames are far shorter than the label's time on screen, so this is still the
    // same level.
    EXPECT_EQ(level->result(), c.win ? 1 : -1);
  }
}

TEST_F(ProtoSceneTest, TapsDuringTheSlideInAreIgnored) {
  EXPECT_EQ(manager().state, State::PreGame);
  engine::LogCapture log;
  auto* swing = dynamic_cast<proto::SwingStopLevel*>(manager().currentLevel());
  ASSERT_NE(swing, nullptr);
  auto& input = *engine.Get<engine::InputState>();
  input.InjectTouch(0, {270, 480}, engine::TouchPhase::Began);
  engine.Frame(kDt);
  EXPECT_EQ(swing->result(), 0);
  // No error means the early press never got as far as a result call, which the manager would have
  // refused and logged in this state.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

// ---- the base manager with counting levels ----

class CountingLevel final : public engine::ComponentBase<CountingLevel, Corvalen::Draftwell::Level> {
 public:
  // One counter per handler, so a test can tell a missing event from one sent twice.
  int down = 0, beginDrag = 0, drag = 0, endDrag = 0, up = 0, click = 0;
  void OnMainButtonDown(engine::PointerEventData&) override { ++down; }
  void OnMainButtonBeginDrag(engine::PointerEventData&) override { ++beginDrag; }
  void OnMainButtonDrag(engine::PointerEventData&) override { ++drag; }
  void OnMainButtonEndDrag(engine::PointerEventData&) override { ++endDrag; }
  void OnMainButtonUp(engine::PointerEventData&) override { ++up; }
  void OnMainButtonClick(engine::PointerEventData&) override { ++click; }
};

// Builds the smallest scene in which a touch travels from the input state through the canvas and
// the button to the manager and its level. Each test starts with a level already in play.
class MainButtonTest : public ::testing::Test {
 protected:
  MainButtonTest() {
    engine::UiSystem::Install(engine);
    engine::Scene& scene = engine.scene();
    engine::GameObject* canvas = scene.CreateGameObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::GraphicRaycaster>();
    engine::GameObject* buttonObject = scene.CreateGameObject("MainButton", canvas->transform());
    // Fully transparent, but still a graphic, which the raycaster needs to find the button under a
    // touch.
    buttonObject->AddComponent<engine::Image>()->set_color(engine::Color::clear());
    auto* rt = buttonObject->GetComponent<engine::RectTransform>();
    // Anchored to all four corners with no extra size, the button fills the canvas, so a touch
    // anywhere on the screen lands on it.
    rt->set_anchorMin({0, 0});
    rt->set_anchorMax({1, 1});
    rt->set_sizeDelta({0, 0});
    button = buttonObject->AddComponent<MainButton>();

    engine::GameObject* tmpl = scene.CreateGameObject("Counting");
    // Switched off because it serves only as the template; the level in play is a copy of it.
    tmpl->SetActive(false);
    tmpl->AddComponent<CountingLevel>();
    engine::GameObject* managerObject = scene.CreateGameObject("Manager");
    engine::GameObject* root = scene.CreateGameObject("LevelRoot", managerObject->transform());
    manager = managerObject->AddComponent<Manager>();
    Manager::Settings settings;
    settings.levelRoot = root->transform();
    settings.levels.emplace_back(tmpl->GetComponent<CountingLevel>());
    manager->Setup(settings);
    button->Setup(manager);
    manager->Prepare();
    manager->GameStart();
    // Longer than the 0.25 s slide-in, so the level is in play when the test body starts.
    Seconds(engine, 0.3f);
  }
  // Looked up afresh on each call, since the level that counts is the manager's copy and not the
  // template. It must not be called without a current level of this type.
  CountingLevel& level() { return *dynamic_cast<CountingLevel*>(manager->currentLevel()); }

  engine::Engine engine;
  MainButton* button = nullptr;
  Manager* manager = nullptr;
};

TEST_F(MainButtonTest, AClickReachesNoLevelHandler) {
  ASSERT_EQ(manager->state, State::Game);
  Tap(engine);
  EXPECT_EQ(level().down, 1);
  EXPECT_EQ(level().up, 1);
  // The same tap was delivered as down and up, so the missing click is the button's doing and not
  // a lost touch.
  EXPECT_EQ(level().click, 0);
}

TEST_F(MainButtonTest, DragsAreForwarded) {
  auto& input = *engine.Get<engine::InputState>();
  input.InjectTouch(0, {100, 100}, engine::TouchPhase::Began);
  engine.Frame(kDt);
  // The finger moves 60 pixels in each of two frames, so there is a move to begin the drag and
  // another to carry it on.
  input.InjectTouch(0, {160, 100}, engine::TouchPhase::Moved);
  engine.Frame(kDt);
  input.InjectTouch(0, {220, 100}, engine::TouchPhase::Moved);
  engine.Frame(kDt);
  input.InjectTouch(0, {220, 100}, engine::TouchPhase::Ended);
  engine.Frame(kDt);
  EXPECT_EQ(level().down, 1);
  EXPECT_EQ(level().beginDrag, 1);
  // At least one, because the frame that begins the drag may or may not send a drag as well.
  EXPECT_GE(level().drag, 1);
  EXPECT_EQ(level().endDrag, 1);
  EXPECT_EQ(level().up, 1);
  EXPECT_EQ(level().click, 0);
}

TEST_F(MainButtonTest, WithoutTemplatesTheLevelBelowTheManagerIsPlayed) {
  // The fixture's level goes first, so that the one made below is the only candidate left.
  engine.scene().DestroyImmediate(level().gameObject());
  engine::GameObject* own = engine.scene().CreateGameObject("OwnLevel", manager->gameObject()->transform());
  auto* ownLevel = own->AddComponent<CountingLevel>();
  // The list of levels stays empty, which makes the manager look for a level among its own
  // children; the new one hangs from the manager's object, not from the level root.
  Manager::Settings noTemplates;
  noTemplates.levelRoot = manager->levelRoot();
  manager->Setup(noTemplates);
  manager->Prepare();
  EXPECT_EQ(manager->currentLevel(), ownLevel);
  // Pointer forms without event data still reach the level.
  manager->OnMainButtonDown(static_cast<engine::PointerEventData*>(nullptr));
  // The manager was called directly, with no GameStart since Prepare, so forwarding a press does
  // not wait for play to begin.
  EXPECT_EQ(ownLevel->down, 1);
}

}  // namespace

namespace {

// The autoplay bot, tapping through the input state like a finger, wins levels and (on purpose)
// loses one in three: every level is playable and the loop keeps going.
TEST(ProtoAutoplayTest, TheBotPlaysEveryLevelAndTheLoopGoesOn) {
  engine::Engine engine;
  proto::ProtoScene scene = proto::BuildProtoScene(engine);
  auto* bot = engine.scene().CreateGameObject("Bot")->AddComponent<proto::ProtoAutoplay>();
  bot->manager = scene.manager;
  bot->missEvery = 3;
  int wins[3] = {0, 0, 0}, losses[3] = {0, 0, 0};
  engine::Ref<proto::ProtoLevel> counted;  // reads absent once that level is gone
  // 2400 frames, 40 s of game time.
  for (int frame = 0; frame < 60 * 40; ++frame) {
    engine.Frame(kDt);
    auto* level = dynamic_cast<proto::ProtoLevel*>(scene.manager->currentLevel());
    // A finished level stays current while its label shows, so this is reached on many frames;
    // remembering the level counts it once. As the Ref reads absent when its level is gone, a new
    // level at the same address is not taken for the old one.
    if (level && level->result() != 0 && counted.get() != level) {
      counted = level;
      const int index = scene.manager->levelIndex();
      (level->result() > 0 ? wins : losses)[index]++;
    }
  }
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("level " + std::to_string(i));
    // Two results on each of the three levels make six in all. With one in three missed on purpose
    // that is 4 wins and 2 losses, the totals asked for below.
    EXPECT_GE(wins[i] + losses[i], 2);
  }
  EXPECT_GE(wins[0] + wins[1] + wins[2], 4);
  EXPECT_GE(losses[0] + losses[1] + losses[2], 2);
}

}  // namespace
