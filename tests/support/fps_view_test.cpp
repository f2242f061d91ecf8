// The frame-rate readout's text.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "game/support/fps_view.h"

namespace {

class FpsViewTest : public ::testing::Test {
 protected:
  engine::Engine engine;
  Tessel::FpsView* view = Tessel::AddFpsView(engine.scene(), nullptr);
  const std::string& shown() { return view->text->text(); }
};

TEST_F(FpsViewTest, SteadyFramesShowTheirRateTwice) {
  for (int i = 0; i < 600; ++i) view->Step(1.0f / 30.0f);
  EXPECT_EQ(shown(), "AVG: 30.0\nSPK: 30.0");
}

TEST_F(FpsViewTest, OneLongFramePullsTheSpikeRateDownFarMoreThanTheAverage) {
  for (int i = 0; i < 1000; ++i) view->Step(1.0f / 60.0f);
  EXPECT_EQ(shown(), "AVG: 60.0\nSPK: 60.0");
  view->Step(0.25f);
  // average: 1 / (1/60 + (0.25 − 1/60) × 0.05) = 35.29; spike: 1 / (0.25 × 0.05^(1/8)) = 5.82
  EXPECT_EQ(shown(), "AVG: 35.3\nSPK: 5.8");
}

TEST_F(FpsViewTest, HiddenTextStaysAsItWasWhileTheAveragesRun) {
  for (int i = 0; i < 1000; ++i) view->Step(1.0f / 60.0f);
  view->Hide();
  EXPECT_FALSE(view->text->enabled());
  for (int i = 0; i < 1000; ++i) view->Step(1.0f / 20.0f);
  EXPECT_EQ(shown(), "AVG: 60.0\nSPK: 60.0");
  view->Show();
  view->Step(1.0f / 20.0f);
  EXPECT_EQ(shown(), "AVG: 20.0\nSPK: 20.0");
}

TEST_F(FpsViewTest, TheComponentReadsTheUnscaledClock) {
  engine.time().set_timeScale(0);
  for (int i = 0; i < 600; ++i) engine.Frame(1.0f / 30.0f);
  EXPECT_NEAR(view->frameTime(), 1.0f / 30.0f, 1e-5f);
}

}  // namespace
