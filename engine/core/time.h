#pragma once
// The engine clock: scaled frame time for game logic, unscaled time for screens, a fixed step.
namespace engine {

class Time {
 public:
  // Seconds of the current frame, scaled by timeScale; inside a fixed step, the fixed step length.
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  // Seconds since the previous frame, paused or not: for outputs that run on under a pause (the
  // music behind a pause menu). Game logic reads the deltas above.
  float frameInterval() const { return frameInterval_; }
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

  // The game's pause. While paused every clock stands still: the scaled, unscaled, real-time and
  // fixed clocks keep their values, every delta reads 0 and the frame count stays, so timers of any
  // kind resume exactly where they were. The time scale is left as it is. A change takes effect at
  // the start of the next frame, so a frame is never cut in half.
  bool paused() const { return paused_; }
  void set_paused(bool on) { pauseAsked_ = on; }
  bool pauseAsked() const { return pauseAsked_; }

  // Frame loop bookkeeping (called by Engine). A paused frame advances nothing.
  void BeginFrame(float unscaledDelta);
  // True (and advances the fixed clock) while another fixed step is due this frame.
  bool NextFixedStep();
  void EndFixedSteps() { inFixedStep_ = false; }

 private:
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  float frameInterval_ = 0;
  float fixedDeltaTime_ = 0.02f;
  float maximumDeltaTime_ = 1.0f / 3.0f;
  float timeScale_ = 1;
  double time_ = 0;
  double fixedTime_ = 0;
  double unscaledTime_ = 0;
  long frameCount_ = 0;
  bool inFixedStep_ = false;
  bool paused_ = false;
  bool pauseAsked_ = false;
};

}  // namespace engine
