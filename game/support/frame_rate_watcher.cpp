/*
 * Smooths two frame times each frame and, while a countdown runs, sums the logarithms of the real
 * ones to judge the frame rate. PrepareSetResolution zeroes the sums and sets the countdown,
 * Update runs it down, and its last frame calls ExecuteSetResolution, which may shrink the drawing
 * size. The size read at construction gives the aspect of the minimum and the size to go back to,
 * while each shrink starts from the current size.
 */
#include "game/support/frame_rate_watcher.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace Tessel {

FrameRateWatcher::FrameRateWatcher(IDrawingResolution& resolution)
    : resolution_(resolution), originalWidth_(resolution.width()), originalHeight_(resolution.height()) {}

void FrameRateWatcher::Update(float unscaledDeltaTime, float deltaTime) {
  // Exponential smoothing whose weight grows with the frame's length.
  const float k = std::exp(-unscaledDeltaTime * frameTimeK * 60);
  frameTime_ = unscaledDeltaTime + (frameTime_ - unscaledDeltaTime) * k;
  // With a game frame time of 0 the weight is exp(0) = 1, so the clamped average holds still.
  const float kg = std::exp(-deltaTime * frameTimeK * 60);
  clampedFrameTime_ = deltaTime + (clampedFrameTime_ - deltaTime) * kg;

  if (setResolutionFrameTimer_ > 0) {
    logDeltaTimeSum_ += std::log(unscaledDeltaTime);
    deltaTimeFrames_ += 1;
    if (--setResolutionFrameTimer_ == 0) ExecuteSetResolution();
  }
}

void FrameRateWatcher::PrepareSetResolution(std::int32_t autoExecutionFrameTimer) {
  logDeltaTimeSum_ = 0;
  deltaTimeFrames_ = 0;
  setResolutionFrameTimer_ = autoExecutionFrameTimer;
}

void FrameRateWatcher::ExecuteSetResolution() {
  // Returning here keeps the sums and the countdown, so a call made too soon does not cut a
  // running measurement short.
  if (deltaTimeFrames_ < 20) return;
  const float avgDt = std::exp(logDeltaTimeSum_ / deltaTimeFrames_);
  engine::Log::Info("ExecuteSetResolution: avgDt={:.3f} frames={}", avgDt, deltaTimeFrames_);
  if (avgDt >= 0.025f) {
    const std::int64_t w = resolution_.width();
    const std::int64_t h = resolution_.height();
    if (w > 0 && h > 0 && originalWidth_ > 0 && originalHeight_ > 0) {
      // Area of the smallest allowed size relative to the current one: ⌈(long / short) × 540²⌉,
      // taken in whole numbers so that an exact aspect gives an exact area.
      const std::int64_t longSide = std::max(originalWidth_, originalHeight_);
      const std::int64_t shortSide = std::min(originalWidth_, originalHeight_);
      const std::int64_t minimumArea =
          (longSide * minimumSize * minimumSize + shortSide - 1) / shortSide;
      // Treats frame time as proportional to area: an average of 0.030 s gives a factor of about
      // 0.556, each side is scaled by √0.556 ≈ 0.745, and 1920×1080 becomes 1432×805. The lower
      // bound there is 518400 / 2073600 = 0.25, so the time decides.
      const float areaFactor = std::max(0.016666668f / avgDt,
                                        static_cast<float>(minimumArea) / static_cast<float>(w * h));
      // A factor of 1 or more means the area is already at or below the minimum; the size is never
      // raised here.
      if (areaFactor < 1) {
        const float s = std::sqrt(areaFactor);
        const auto newWidth = static_cast<int>(std::ceil(s * static_cast<float>(w)));
        const auto newHeight = static_cast<int>(std::ceil(s * static_cast<float>(h)));
        engine::Log::Info("\t{}x{} -> {}x{}", w, h, newWidth, newHeight);
        resolution_.SetResolution(newWidth, newHeight, true);
      }
    }
  }
  logDeltaTimeSum_ = 0;
  deltaTimeFrames_ = 0;
  setResolutionFrameTimer_ = 0;
}

void FrameRateWatcher::SetMinimumResolution() {
  if (originalWidth_ <= 0 || originalHeight_ <= 0) return;
  if (originalWidth_ < originalHeight_)
    resolution_.SetResolution(minimumSize, originalHeight_ * minimumSize / originalWidth_, true);
  else
    resolution_.SetResolution(originalWidth_ * minimumSize / originalHeight_, minimumSize, true);
}

void FrameRateWatcher::RestoreResolution() { resolution_.SetResolution(originalWidth_, originalHeight_, true); }

}  // namespace Tessel
