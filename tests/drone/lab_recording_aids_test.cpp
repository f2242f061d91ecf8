// The recording aids: R toggles the interface objects, the screenshot taker's timing and names,
// and the keypad orbit camera.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "game/drone/key_state.h"
#include "game/drone/lab/camera_behaviour.h"
#include "game/drone/lab/record_manager.h"
#include "game/drone/lab/screen_shooter.h"

namespace drone {
namespace {

using engine::Vector3;

// The engine and the test share one HeldKeys object, so a key pressed here between two Frame calls
// is what the components read during the next frame.
class RecordingAids : public ::testing::Test {
 protected:
  RecordingAids() {
    keys_ = std::make_shared<HeldKeys>();
    engine_.Provide<KeyStateSource>(keys_);
    // Advancing the key state in the Render phase ends a frame's new presses. After that a key
    // still down counts as held, which is why one press of R toggles once however many frames
    // follow.
    engine_.AddHook(engine::FramePhase::Render, [k = keys_.get()] { k->NextFrame(); });
  }
  void Frame(float dt = 0.1f) { engine_.Frame(dt); }
  engine::Engine engine_;
  std::shared_ptr<HeldKeys> keys_;
};

TEST_F(RecordingAids, RTogglesTheInterface) {
  engine::GameObject* a = engine_.scene().CreateGameObject("Panel");
  engine::GameObject* b = engine_.scene().CreateGameObject("Label");
  auto* rm = engine_.scene().CreateGameObject("RecordManager")->AddComponent<RecordManager>();
  rm->hideUI = {a, b};
  Frame();
  keys_->Press(DroneKey::R);
  Frame();
  EXPECT_FALSE(a->activeSelf());
  EXPECT_FALSE(b->activeSelf());
  EXPECT_TRUE(rm->UIisHide);
  Frame();  // held, not pressed again
  EXPECT_FALSE(a->activeSelf());
  // Releasing and pressing again with no frame in between must still count as a new press, so the
  // next frame shows the objects again.
  keys_->Release(DroneKey::R);
  keys_->Press(DroneKey::R);
  Frame();
  EXPECT_TRUE(a->activeSelf());
  EXPECT_TRUE(b->activeSelf());
  EXPECT_FALSE(rm->UIisHide);
}

// Path and supersize are joined into one string, such as "/shots/A_Screenshot0.png@2", so a single
// comparison checks both, as well as the number and order of the shots.
class RecordingSink final : public screenshotSink {
 public:
  bool saveScreenshot(const std::string& path, int supersize) override {
    paths.push_back(path + "@" + std::to_string(supersize));
    return true;
  }
  std::vector<std::string> paths;
};

TEST_F(RecordingAids, ScreenshotsEveryTic) {
  auto sink = std::make_shared<RecordingSink>();
  engine_.Provide<screenshotSink>(sink);
  auto* s = engine_.scene().CreateGameObject("screen")->AddComponent<screen>();
  s->tic = 0.25f;
  s->supersize = 2;
  s->folder = "/shots/";
  // Frames of 0.125 s: the countdown is at 0 after two frames, so every third frame takes a shot.
  for (int f = 0; f < 10; ++f) Frame(0.125f);
  // Shots fall on frames 3, 6 and 9, and the tenth frame takes none. Both 0.25 and 0.125 are exact
  // in binary, so the countdown reaches exactly 0 without rounding.
  EXPECT_EQ(sink->paths, (std::vector<std::string>{"/shots/A_Screenshot0.png@2", "/shots/A_Screenshot1.png@2",
                                                   "/shots/A_Screenshot2.png@2"}));
  EXPECT_EQ(s->i, 3);
}

TEST_F(RecordingAids, OrbitCameraTurnsAndZoomsOnTheKeypad) {
  engine::GameObject* watched = engine_.scene().CreateGameObject("Drone");
  watched->transform()->set_position({3, 2, 1});
  auto* cam = engine_.scene().CreateGameObject("Camera")->AddComponent<cameraBehaviour>();
  cam->followThis = watched;
  Frame();
  // angle 0, radius 10: on +x, half the radius up, facing the object.
  Vector3 p = cam->transform()->position();
  EXPECT_NEAR(p.x, 13, 1e-4);
  EXPECT_NEAR(p.y, 7, 1e-4);
  EXPECT_NEAR(p.z, 1, 1e-4);
  const Vector3 f = cam->transform()->forward();
  // From (13, 7, 1) to the object at (3, 2, 1) is (-10, -5, 0), whose length is the root of 125.
  EXPECT_NEAR(f.x, -10 / std::sqrt(125.0f), 1e-4);
  keys_->Press(DroneKey::Keypad6);
  keys_->Press(DroneKey::Keypad8);
  Frame(0.2f);  // angle += 5 * 0.2, radius -= 5 * 0.2
  EXPECT_NEAR(cam->angle, 1, 1e-5);
  EXPECT_NEAR(cam->radius, 9, 1e-5);
  p = cam->transform()->position();
  // The position already uses the angle (in radians) and radius changed in this same frame.
  EXPECT_NEAR(p.x, 3 + std::cos(1.0f) * 9, 1e-4);
  EXPECT_NEAR(p.z, 1 + std::sin(1.0f) * 9, 1e-4);
  // Keypad 6 and 8 must be up first, or they would work against 4 and 2, which bring the angle
  // from 1 back to 0 and the radius from 9 back to 10.
  keys_->ReleaseAll();
  keys_->Press(DroneKey::Keypad4);
  keys_->Press(DroneKey::Keypad2);
  Frame(0.2f);
  EXPECT_NEAR(cam->angle, 0, 1e-5);
  EXPECT_NEAR(cam->radius, 10, 1e-5);
}

}  // namespace
}  // namespace drone
