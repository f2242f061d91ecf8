// The drone prop's routines and rotors, and the touch cursor's movement and image delays.
#include <gtest/gtest.h>

#include <memory>

#include "app/assets_dir.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/core/engine.h"
#include "engine/core/resources.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/platform/input_state.h"
#include "engine/render/screen.h"
#include "game/flow/manual_coroutine.h"
#include "game/ui/cursor.h"
#include "game/ui/drone_body.h"
#include "game/ui/game_screen_builder.h"
#include "game/ui/ui_sprites.h"

namespace {

// Steps the drone's routines, its rotor and the touch cursor with a fixed time step of a sixtieth
// of a second, so delays can be counted in frames. A drone routine is held in a ManualCoroutine,
// and its test alternates an engine frame with MoveNext, which returns false once the routine has
// ended. The cursor tests share a fixture that registers one settings object with the engine's
// resources; they change that object in place to alter the cursor's behaviour. Each test builds
// its own engine, so no state passes between them.
constexpr float kDt = 1.0f / 60;

// A controller whose three flights last `length` seconds each.
std::shared_ptr<engine::AnimatorController> Flights(float length) {
  auto c = std::make_shared<engine::AnimatorController>();
  for (const char* name : {"DroneIdle", "DroneDown", "DroneMove", "DroneUp"}) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = name;
    clip->length = length;
    // Only the move flight loops. The others play once, which gives the down and up routines an
    // end to wait for.
    clip->loop = std::string(name) == "DroneMove";
    c->states.push_back({name, clip, 1});
  }
  c->defaultState = "DroneIdle";
  return c;
}

TEST(DroneBody, DownAndUpTakeAtLeastOneFrameAndMoveNeverEnds) {
  // The first length is far below one frame: 0.0001 / kDt is cut to 0, which leaves the one-frame
  // minimum as the real bound. The second needs about 30 frames.
  for (float length : {1e-4f, 0.5f}) {
    engine::Engine eng;
    DroneBody* drone = BuildDroneProp(eng.scene(), eng.scene().CreateGameObject("Root"));
    drone->animator()->set_runtimeAnimatorController(Flights(length));
    drone->Initialize();
    EXPECT_FALSE(drone->gameObject()->activeSelf());

    // Once this object is built the routine has already run to its first wait: the drone is active
    // and in its state before any frame passes.
    ManualCoroutine down(drone->CoDown());
    EXPECT_TRUE(drone->gameObject()->activeSelf());
    EXPECT_EQ(drone->animator()->currentStateName(), "DroneDown");
    int frames = 0;
    do {
      // The engine frame comes first so that the animator has advanced by the time the routine
      // looks at it.
      eng.Frame(kDt);
      ++frames;
    } while (down.MoveNext());
    EXPECT_GE(frames, 1);
    EXPECT_GE(frames, static_cast<int>(length / kDt)) << "plays the state through";

    ManualCoroutine move(drone->CoMove());
    // 200 frames are about 3.3 s, several times the longer clip, so a routine that stopped with
    // its clip would be caught.
    for (int i = 0; i < 200; ++i) {
      eng.Frame(kDt);
      ASSERT_TRUE(move.MoveNext());
    }
    EXPECT_EQ(drone->animator()->currentStateName(), "DroneMove");

    ManualCoroutine up(drone->CoUp());
    EXPECT_TRUE(drone->gameObject()->activeSelf()) << "still flying off";
    frames = 0;
    do {
      eng.Frame(kDt);
      ++frames;
    } while (up.MoveNext());
    EXPECT_GE(frames, 1);
    EXPECT_FALSE(drone->gameObject()->activeSelf()) << "hidden once flown off";
  }
}

TEST(DroneBody, WithoutAGameItSitsAtItsOffsetAndTheAuthoredControllerLoads) {
  engine::Engine eng;
  // Must be set before the prop is built, since the controller is expected to be there as soon as
  // BuildDroneProp returns. A resource path such as "a/b" is read from a/b.json under the assets
  // folder.
  eng.resources().SetLoader<engine::AnimatorController>([](const std::string& path) {
    return engine::LoadAnimatorController(app::AssetsDir() / (path + ".json"));
  });
  DroneBody* drone = BuildDroneProp(eng.scene(), eng.scene().CreateGameObject("Root"));
  ASSERT_NE(drone->animator()->runtimeAnimatorController(), nullptr);
  for (const char* state : {"DroneDown", "DroneMove", "DroneUp"})
    EXPECT_NE(drone->animator()->runtimeAnimatorController()->Find(state), nullptr) << state;
  // No game is passed here, so the offset itself becomes the drone's position instead of being
  // added to another place.
  drone->Setup({.animator = drone->animator(), .offset = {1, 2, 3}});
  ManualCoroutine down(drone->CoDown());
  eng.Frame(kDt);
  EXPECT_EQ(drone->transform()->position(), engine::Vector3(1, 2, 3));
}

TEST(DroneRoter, TheRotationIsAbsoluteAndHoldsAtSpeedZero) {
  engine::Engine eng;
  engine::GameObject* go = eng.scene().CreateGameObject("Rotor");
  go->transform()->set_eulerAngles({10, 20, 30});  // authored; replaced on the first frame
  auto* rotor = go->AddComponent<DroneRoter>();
  rotor->set_speed(0);
  // Two frames at speed zero: a rotation added on each frame, rather than set, would have drifted
  // from the expected pose by now.
  eng.Frame(kDt);
  eng.Frame(kDt);
  engine::Quaternion expected = engine::Quaternion::Euler(-90, 0, 0);
  EXPECT_NEAR(engine::Quaternion::Angle(go->transform()->rotation(), expected), 0, 1e-3);
  rotor->set_speed(600);
  eng.Frame(kDt);
  EXPECT_NEAR(rotor->theta(), 600 * kDt, 1e-3);
  // 600 degrees a second for one frame is 10 degrees. The angle starts from zero, not from the
  // authored 20, because the rotor sets the whole rotation.
  expected = engine::Quaternion::Euler(-90, 600 * kDt, 0);
  EXPECT_NEAR(engine::Quaternion::Angle(go->transform()->rotation(), expected), 0, 1e-3);
}

class CursorTest : public ::testing::Test {
 protected:
  // The order matters: the sprites are registered before they are loaded, and the settings are
  // registered before a test creates a cursor that looks for them.
  void SetUp() override {
    eng = std::make_unique<engine::Engine>();
    input = &engine::InputState::Install(*eng);
    engine::Screen::Of(*eng);  // 540 x 960
    ScreenSprites::RegisterScreenSprites(*eng);
    settings = std::make_shared<Cinema::SettingData>();
    settings->normalHand = eng->resources().Load<engine::Sprite>("Cursor/NormalHand");
    settings->tapedHand = eng->resources().Load<engine::Sprite>("Cursor/TapedHand");
    eng->resources().Register<Cinema::SettingData>("CursorSetting", settings);
  }
  // The frame run here lets the new component start, so its hand exists when the test first reads
  // it.
  Cinema::Cursor* Make() {
    auto* c = eng->scene().CreateGameObject("Cursor")->AddComponent<Cinema::Cursor>();
    eng->Frame(kDt);
    return c;
  }
  engine::Vector3 HandAt(Cinema::Cursor* c) const { return c->hand()->transform()->position(); }
  // Injected input is seen by the next engine frame, so each move is followed by exactly one
  // frame, which is one smoothing step.
  void MoveTo(engine::Vector2 p) {
    input->InjectMouseMove(p);
    eng->Frame(kDt);
  }

  std::unique_ptr<engine::Engine> eng;
  engine::InputState* input = nullptr;
  std::shared_ptr<Cinema::SettingData> settings;
};

TEST_F(CursorTest, SmoothingIsClampedToWholeSteps) {
  struct Case {
    float smooth;
    float expectedFraction;  // of the distance covered in one frame
  };
  // A smoothing of 3 counts as 1, so the hand arrives without overshooting. With 0.5 it goes half
  // way, from (100, 100) to (200, 300), and with 0 it stays.
  for (Case c : {Case{1, 1}, Case{0, 0}, Case{3, 1}, Case{0.5f, 0.5f}}) {
    // Reset to full steps so that the first move lands exactly on (100, 100), whatever the
    // previous case left behind.
    settings->smooth = 1;
    Cinema::Cursor* cursor = Make();
    MoveTo({100, 100});
    ASSERT_NEAR(HandAt(cursor).x, 100, 1e-3);
    // The cursor already exists, so this also relies on it reading the shared settings each time
    // it moves.
    settings->smooth = c.smooth;
    MoveTo({300, 500});
    EXPECT_NEAR(HandAt(cursor).x, 100 + 200 * c.expectedFraction, 1e-2) << c.smooth;
    EXPECT_NEAR(HandAt(cursor).y, 100 + 400 * c.expectedFraction, 1e-2) << c.smooth;
    // Removed at once, so the next case does not run with two cursors following the same input.
    eng->scene().DestroyImmediate(cursor->gameObject());
  }
}

TEST_F(CursorTest, OffScreenTheHandStaysOrGoesToTheCentre) {
  for (bool back : {false, true}) {
    settings->backToCenter = back;
    Cinema::Cursor* cursor = Make();
    MoveTo({120, 200});
    MoveTo({-50, 400});
    // The centre of the 540 x 960 screen is (270, 480). Without the option the hand keeps its last
    // on-screen place.
    engine::Vector3 expected = back ? engine::Vector3(270, 480, 0) : engine::Vector3(120, 200, 0);
    EXPECT_NEAR(HandAt(cursor).x, expected.x, 1e-2) << back;
    EXPECT_NEAR(HandAt(cursor).y, expected.y, 1e-2) << back;
    eng->scene().DestroyImmediate(cursor->gameObject());
  }
}

TEST_F(CursorTest, ThePressingImageWaitsForTheInDelayThenTheOutDelay) {
  settings->delayInSpeed = 0.5f;
  settings->delayOutSpeed = 0.25f;
  Cinema::Cursor* cursor = Make();
  input->InjectMouseButton(0, true, {200, 200});
  eng->Frame(kDt);
  input->InjectMouseButton(0, false, {200, 200});
  eng->Frame(kDt);  // released within the in-delay
  EXPECT_EQ(cursor->cursorImage()->sprite(), settings->normalHand);
  int toPressing = 0, toNormal = 0;
  for (int i = 0; i < 120; ++i) {
    eng->Frame(kDt);
    // Two frames ran before the loop and i starts at 0, so i + 3 is the frame number counted from
    // the press. Zero can therefore stand for "not seen yet".
    if (!toPressing && cursor->cursorImage()->sprite() == settings->tapedHand) toPressing = i + 3;
    // The normal image is also the starting one, so it counts only after the pressing image has
    // been seen.
    if (toPressing && !toNormal && cursor->cursorImage()->sprite() == settings->normalHand) toNormal = i + 3;
  }
  // Frames from the press: the in-delay (30), then the out-delay after it (15 more).
  EXPECT_NEAR(toPressing, 30, 2);
  // The tolerance is wider than above because the rounding of both delays adds up here.
  EXPECT_NEAR(toNormal, 45, 3);
}

TEST_F(CursorTest, WithoutSettingsItStaysInactiveAndWithoutAHandItSaysSo) {
  engine::Engine other;
  auto* bare = other.scene().CreateGameObject("Cursor")->AddComponent<Cinema::Cursor>();
  other.Frame(kDt);
  EXPECT_FALSE(bare->initialized());

  // The registered settings are this same object, so clearing the image here is what the new
  // cursor will find. The log capture must exist before Make, whose frame produces the message.
  settings->normalHand = nullptr;
  engine::LogCapture log;
  Cinema::Cursor* cursor = Make();
  EXPECT_TRUE(log.Contains("カーソル画像が設定されていないよ！"));
  EXPECT_EQ(cursor->cursorImage(), nullptr);
}

}  // namespace
