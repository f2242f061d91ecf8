// The frame's input: touch phases, the mouse as touch 0, several fingers, keys, and events that
// arrive within one frame.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/platform/app_host.h"
#include "engine/platform/input_state.h"

using namespace engine;

namespace {

// Injected events wait until the next Frame(), which runs the headless host once and turns them
// into touches, button and key edges, and text that can be queried. The tests therefore inject
// first, then call Frame(), then read. Down and up edges last a single frame, so an extra Frame()
// between an injection and its check would lose them. The fixture reads the InputState that the
// engine holds, which is the host's own.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppHostOptions o;
    o.headless = true;
    host_ = AppHost::Create(engine_, o);
    in_ = engine_.Get<InputState>();
    ASSERT_EQ(in_, &host_->input());
  }
  void Frame() { host_->RunFrame(); }
  // Searches by finger id because an index shifts when an earlier touch leaves the list. A missing
  // finger records a failure without stopping the test, so the returned Canceled cannot pass
  // unnoticed.
  TouchPhase Phase(int id) {
    for (const auto& t : in_->touches())
      if (t.fingerId == id) return t.phase;
    ADD_FAILURE() << "no touch " << id;
    return TouchPhase::Canceled;
  }
  // Declared before host_ so that it is destroyed after the host created on it.
  Engine engine_;
  std::unique_ptr<AppHost> host_;
  InputState* in_ = nullptr;
};

TEST_F(InputTest, MouseIsThePrimaryTouch) {
  in_->InjectMouseButton(0, true, {100, 200});
  Frame();
  ASSERT_EQ(in_->touchCount(), 1);
  EXPECT_EQ(in_->GetTouch(0).fingerId, 0);
  EXPECT_EQ(in_->GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(in_->GetMouseButtonDown(0));
  EXPECT_TRUE(in_->GetMouseButton(0));
  Frame();
  EXPECT_EQ(Phase(0), TouchPhase::Stationary);
  EXPECT_FALSE(in_->GetMouseButtonDown(0));
  in_->InjectMouseMove({110, 230});
  Frame();
  EXPECT_EQ(Phase(0), TouchPhase::Moved);
  // The delta is measured from the press: 110 - 100 = 10 and 230 - 200 = 30.
  EXPECT_EQ(in_->GetTouch(0).deltaPosition, (Vector2{10, 30}));
  EXPECT_EQ(in_->mousePosition(), (Vector2{110, 230}));
  in_->InjectMouseButton(0, false, {110, 230});
  Frame();
  EXPECT_EQ(Phase(0), TouchPhase::Ended);
  EXPECT_TRUE(in_->GetMouseButtonUp(0));
  Frame();
  EXPECT_EQ(in_->touchCount(), 0);
  // The right button is not a touch.
  in_->InjectMouseButton(1, true, {5, 5});
  Frame();
  EXPECT_EQ(in_->touchCount(), 0);
  EXPECT_TRUE(in_->GetMouseButtonDown(1));
}

TEST_F(InputTest, QuickTapWithinOneFrameIsSeenOnTwoFrames) {
  in_->InjectMouseButton(0, true, {50, 60});
  in_->InjectMouseButton(0, false, {50, 60});
  in_->InjectKey("space", true);
  in_->InjectKey("space", false);
  Frame();
  EXPECT_EQ(Phase(0), TouchPhase::Began);
  EXPECT_TRUE(in_->GetKeyDown("space"));
  EXPECT_TRUE(in_->GetKey("space"));
  // Nothing new is injected here: the release from the same tap was held back so that the press
  // could be seen first.
  Frame();
  EXPECT_EQ(Phase(0), TouchPhase::Ended);
  EXPECT_TRUE(in_->GetKeyUp("space"));
  EXPECT_FALSE(in_->GetKey("space"));
  Frame();
  EXPECT_EQ(in_->touchCount(), 0);
  EXPECT_FALSE(in_->GetKeyUp("space"));
}

TEST_F(InputTest, SeveralFingersAndKeys) {
  in_->InjectTouch(0, {100, 100}, TouchPhase::Began);
  in_->InjectTouch(1, {300, 400}, TouchPhase::Began);
  Frame();
  ASSERT_EQ(in_->touchCount(), 2);
  in_->InjectTouch(1, {320, 420}, TouchPhase::Moved);
  in_->InjectTouch(0, {100, 100}, TouchPhase::Ended);
  in_->InjectKey("w", true);
  in_->InjectText("é");
  Frame();
  EXPECT_EQ(Phase(0), TouchPhase::Ended);
  EXPECT_EQ(Phase(1), TouchPhase::Moved);
  EXPECT_TRUE(in_->GetKeyDown("w"));
  EXPECT_FALSE(in_->GetKey("up"));
  EXPECT_EQ(in_->inputString(), "é");
  Frame();
  ASSERT_EQ(in_->touchCount(), 1);
  // Finger 0 was still listed on the frame it ended; now it is gone and finger 1 has moved down to
  // index 0.
  EXPECT_EQ(in_->GetTouch(0).fingerId, 1);
  EXPECT_EQ(Phase(1), TouchPhase::Stationary);
  EXPECT_TRUE(in_->GetKey("w"));
  EXPECT_FALSE(in_->GetKeyDown("w"));
  EXPECT_EQ(in_->inputString(), "");
  // Finger 1 and "w" are still held, so the next frame cancels the touch, rather than ending it,
  // and reports the key as up.
  in_->ReleaseAll();
  Frame();
  EXPECT_EQ(Phase(1), TouchPhase::Canceled);
  EXPECT_TRUE(in_->GetKeyUp("w"));
}

}  // namespace
