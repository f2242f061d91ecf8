// The button that sinks while pressed and bounces back.
#include "engine/tween/tween_manager.h"
#include "game/effects/button_press_animation.h"
#include "game/input/bd_button.h"
#include "tests/ui/ui_fixture.h"

namespace ui_test {
namespace {

using engine::TouchPhase;

// Puts one 200 × 100 button at the screen centre, so that it covers x 440–640 and y 910–1010 and
// kAt lies on it.
class PressAnimation : public UiFixture {
 protected:
  PressAnimation() {
    engine::TweenManager::Of(e());
    canvas_ = MakeCanvas("Canvas");
    image_ = MakeImage(canvas_, "Button", {0, 0}, {200, 100});
    image_->gameObject()->AddComponent<BdButton>();
    // The object is off while the animation is added, so Setup has handed over the rectangle
    // before activation, the moment at which the resting position is read.
    image_->gameObject()->SetActive(false);
    anim_ = image_->gameObject()->AddComponent<Tessel::UI::ButtonPressAnimation>();
    anim_->Setup(image_->rectTransform());
    image_->gameObject()->SetActive(true);
  }
  float Height() { return image_->rectTransform()->anchoredPosition().y; }
  // The times in the tests count a frame as 1/60 s: 5 frames are 0.083 s.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  static constexpr engine::Vector2 kAt{540, 960};
  engine::GameObject* canvas_ = nullptr;
  engine::Image* image_ = nullptr;
  Tessel::UI::ButtonPressAnimation* anim_ = nullptr;
};

TEST_F(PressAnimation, SinksInAFewFramesAndBouncesBackToZero) {
  Touch(0, kAt, TouchPhase::Began);
  Frames(5);  // 0.083 s > 0.05 s
  EXPECT_FLOAT_EQ(Height(), -15);
  EXPECT_FALSE(anim_->tweener().IsActive());  // cleared on completion
  Touch(0, kAt, TouchPhase::Ended);
  Frame();
  EXPECT_LT(Height(), 0);
  EXPECT_GT(Height(), -15);
  // With the release frame that makes 17 frames, 17/60 ≈ 0.28 s.
  Frames(16);  // 0.28 s in all
  EXPECT_FLOAT_EQ(Height(), 0);
}

TEST_F(PressAnimation, AnEarlyReleaseBouncesFromWhereThePressStood) {
  Touch(0, kAt, TouchPhase::Began);
  // One frame is 0.017 s of the 0.05 s press, so the button is still on its way down at the
  // release.
  Frame();
  Touch(0, kAt, TouchPhase::Ended);
  Frame();
  const float stood = Height();
  EXPECT_LT(stood, 0);
  EXPECT_GT(stood, -15);  // the press tween never finished
  Frames(3);
  EXPECT_GT(Height(), -15);  // it does not resume sinking
  Frames(15);
  EXPECT_FLOAT_EQ(Height(), 0);
}

TEST_F(PressAnimation, SlidingOffWhileHeldBouncesBack) {
  // The move below is about 966 pixels long. The huge threshold keeps it from becoming a drag, so
  // only leaving the button can cause the bounce.
  events().pixelDragThreshold = 100000;
  Touch(0, kAt, TouchPhase::Began);
  Frames(5);
  Touch(0, {100, 100}, TouchPhase::Moved);
  Frames(20);
  EXPECT_FLOAT_EQ(Height(), 0);
}

TEST_F(PressAnimation, RunsWhileTheGameClockIsStopped) {
  // A tween on scaled time would stay at 0 here.
  e().time().set_timeScale(0);
  Touch(0, kAt, TouchPhase::Began);
  Frames(5);
  EXPECT_FLOAT_EQ(Height(), -15);
}

TEST_F(PressAnimation, ReleaseGoesToZeroButEnablingRestoresTheStoredPosition) {
  // Covers y 1310–1410, clear of the fixture's own button, so the tap at 960 + 400 = 1360 reaches
  // this one alone.
  engine::Image* raised = MakeImage(canvas_, "Raised", {0, 400}, {200, 100});
  raised->gameObject()->SetActive(false);
  auto* anim = raised->gameObject()->AddComponent<Tessel::UI::ButtonPressAnimation>();
  anim->Setup(raised->rectTransform());
  raised->gameObject()->SetActive(true);  // created: the stored position is read now
  EXPECT_EQ(anim->baseAnchorPosition(), (engine::Vector3{0, 400, 0}));
  Tap({540, 1360});
  Frames(20);
  EXPECT_FLOAT_EQ(raised->rectTransform()->anchoredPosition().y, 0);  // back to 0, not to 400
  // Switching off and on again applies the position stored at creation, which the tap did not
  // overwrite.
  raised->gameObject()->SetActive(false);
  raised->gameObject()->SetActive(true);
  EXPECT_FLOAT_EQ(raised->rectTransform()->anchoredPosition().y, 400);
}

}  // namespace
}  // namespace ui_test
