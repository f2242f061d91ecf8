#pragma once
// Smoothed frame times and, on request, a measurement of the frame rate that lowers the drawing
// resolution just enough to reach 60 frames per second, never below a short side of 540 pixels.
// The owner calls Update once per frame.
#include <cstdint>

#include "engine/core/time.h"
#include "game/support/drawing_resolution.h"

namespace Tessel {

class FrameRateWatcher {
 public:
  static constexpr float frameTimeK = 0.05f;  // smoothing rate per 1/60 s
  static constexpr int minimumSize = 540;     // shortest allowed short side in pixels

  // Records the current size as the original one; `resolution` must outlive the watcher.
  explicit FrameRateWatcher(IDrawingResolution& resolution);

  // One frame: `unscaledDeltaTime` the real frame time, `deltaTime` the game frame time (after the
  // time scale and the frame-time clamp).
  void Update(float unscaledDeltaTime, float deltaTime);
  // The same with the frame times of the engine clock.
  void Update(const engine::Time& time) { Update(time.unscaledDeltaTime(), time.deltaTime()); }

  // Starts a measurement over the next `autoExecutionFrameTimer` frames; it is evaluated by itself
  // after the last of them.
  void PrepareSetResolution(std::int32_t autoExecutionFrameTimer);
  // Evaluates the measurement so far (nothing happens below 20 measured frames): when the geometric
  // mean frame time is 1/40 s or longer, shrinks the area by the factor that reaches 60 frames per
  // second, bounded by the smallest allowed size.
  void ExecuteSetResolution();
  // The smallest allowed size in the original aspect: a short side of 540 pixels.
  void SetMinimumResolution();
  // The size recorded at construction.
  void RestoreResolution();

  float frameTime() const { return frameTime_; }
  float clampedFrameTime() const { return clampedFrameTime_; }
  std::int32_t originalWidth() const { return originalWidth_; }
  std::int32_t originalHeight() const { return originalHeight_; }
  std::int32_t setResolutionFrameTimer() const { return setResolutionFrameTimer_; }
  float deltaTimeFrames() const { return deltaTimeFrames_; }

 private:
  IDrawingResolution& resolution_;
  float frameTime_ = 0;
  float clampedFrameTime_ = 0;
  float logDeltaTimeSum_ = 0;
  float deltaTimeFrames_ = 0;
  std::int32_t originalWidth_ = 0;
  std::int32_t originalHeight_ = 0;
  std::int32_t setResolutionFrameTimer_ = 0;
};

}  // namespace Tessel
