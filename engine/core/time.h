#pragma once
// The engine clock: scaled frame time for game logic, unscaled time for screens, a fixed step.
namespace engine {

class Time {
 public:
  // Seconds of the current frame, scaled by timeScale; inside a fixed step, the fixed step length.
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  void set_fixedDeltaTime(float s) { fixedDeltaTime_ = s; }
  float maximumDeltaTime() const { return maximumDeltaTime_; }
  void set_maximumDeltaTime(float s) { maximumDeltaTime_ = s; }
  float timeScale() const { return timeScale_; }
  void set_timeScale(float s) { timeScale_ = s < 0 ? 0 : s; }

  // Scaled seconds since start (inside a fixed step, the fixed clock).
  double timeAsDouble() const { return inFixedStep_ ? fixedTime_ : time_; }
  float time() const { return static_cast<float>(timeAsDouble()); }
  float fixedTime() const { return static_cast<float>(fixedTime_); }
  float unscaledTime() const { return static_cast<float>(unscaledTime_); }
  // Real seconds since start; keeps running while the game clock is stopped.
  float realtimeSinceStartup() const { return static_cast<float>(unscaledTime_); }
  double realtimeSinceStartupAsDouble() const { return unscaledTime_; }
  long frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }

  // Frame loop bookkeeping (called by Engine).
  void BeginFrame(float unscaledDelta);
  // True (and advances the fixed clock) while another fixed step is due this frame.
  bool NextFixedStep();
  void EndFixedSteps() { inFixedStep_ = false; }

 private:
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  float fixedDeltaTime_ = 0.02f;
  float maximumDeltaTime_ = 1.0f / 3.0f;
  float timeScale_ = 1;
  double time_ = 0;
  double fixedTime_ = 0;
  double unscaledTime_ = 0;
  long frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace engine
