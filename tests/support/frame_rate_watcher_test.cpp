#include "game/support/frame_rate_watcher.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace {

using Tessel::FrameRateWatcher;

class FakeResolution : public Tessel::IDrawingResolution {
 public:
  FakeResolution(int w, int h) : w_(w), h_(h) {}
  int width() const override { return w_; }
  int height() const override { return h_; }
  void SetResolution(int w, int h, bool fullScreen) override {
    w_ = w;
    h_ = h;
    ++changes;
    lastFullScreen = fullScreen;
  }
  int changes = 0;
  bool lastFullScreen = false;

 private:
  int w_, h_;
};

TEST(FrameRateWatcher, MeasurementLowersResolutionOnlyWhenSlow) {
  struct Case {
    float dt;
    int frames;
    int width, height;  // expected size afterwards
  };
  const Case cases[] = {
      {1.0f / 30, 60, 764, 1358},  // area factor 0.5
      {1.0f / 45, 60, 1080, 1920}, // faster than 40 per second: kept
      {1.0f / 30, 10, 1080, 1920}, // too few frames to judge
      {1.0f / 10, 60, 540, 960},   // bounded by the smallest allowed area
  };
  for (const Case& c : cases) {
    FakeResolution screen(1080, 1920);
    FrameRateWatcher watcher(screen);
    watcher.PrepareSetResolution(c.frames);
    for (int i = 0; i < c.frames; ++i) watcher.Update(c.dt, c.dt);
    EXPECT_EQ(screen.width(), c.width) << c.dt << " s x " << c.frames;
    EXPECT_EQ(screen.height(), c.height) << c.dt << " s x " << c.frames;
    EXPECT_EQ(watcher.setResolutionFrameTimer(), 0);
    // Frames after the measurement change nothing more.
    for (int i = 0; i < 60; ++i) watcher.Update(c.dt, c.dt);
    EXPECT_LE(screen.changes, 1);
  }
}

TEST(FrameRateWatcher, LogsTheMeasurementAndTheChange) {
  FakeResolution screen(1080, 1920);
  FrameRateWatcher watcher(screen);
  engine::LogCapture log;
  watcher.PrepareSetResolution(60);
  for (int i = 0; i < 60; ++i) watcher.Update(1.0f / 30, 1.0f / 30);
  EXPECT_TRUE(log.Contains("ExecuteSetResolution: avgDt=0.033 frames=60"));
  EXPECT_TRUE(log.Contains("\t1080x1920 -> 764x1358"));
  EXPECT_TRUE(screen.lastFullScreen);
}

TEST(FrameRateWatcher, ShortMeasurementKeepsItsDataForALaterEvaluation) {
  FakeResolution screen(1080, 1920);
  FrameRateWatcher watcher(screen);
  watcher.PrepareSetResolution(10);
  for (int i = 0; i < 10; ++i) watcher.Update(1.0f / 30, 1.0f / 30);
  EXPECT_EQ(watcher.deltaTimeFrames(), 10);
  EXPECT_EQ(screen.changes, 0);
}

TEST(FrameRateWatcher, MinimumAndRestore) {
  struct Case {
    int w, h, minW, minH;
  };
  for (const Case& c : {Case{1080, 2340, 540, 1170}, Case{2340, 1080, 1170, 540}, Case{1080, 1920, 540, 960}}) {
    FakeResolution screen(c.w, c.h);
    FrameRateWatcher watcher(screen);
    watcher.SetMinimumResolution();
    EXPECT_EQ(screen.width(), c.minW);
    EXPECT_EQ(screen.height(), c.minH);
    watcher.RestoreResolution();
    EXPECT_EQ(screen.width(), c.w);
    EXPECT_EQ(screen.height(), c.h);
  }
}

TEST(FrameRateWatcher, SmoothsUnscaledAndGameFrameTimesApart) {
  FakeResolution screen(1080, 1920);
  FrameRateWatcher watcher(screen);
  watcher.Update(0.1f, 0.05f);
  EXPECT_NEAR(watcher.frameTime(), 0.1 * (1 - std::exp(-0.3)), 1e-6);
  EXPECT_NEAR(watcher.clampedFrameTime(), 0.05 * (1 - std::exp(-0.15)), 1e-6);
  for (int i = 0; i < 2000; ++i) watcher.Update(1.0f / 60, 0);
  EXPECT_NEAR(watcher.frameTime(), 1.0f / 60, 1e-4);
  EXPECT_NEAR(watcher.clampedFrameTime(), 0.05 * (1 - std::exp(-0.15)), 1e-6);  // a stopped game clock keeps it
}

}  // namespace
