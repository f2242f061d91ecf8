#pragma once
// A discrete PID controller with a fixed 0.05 s sample period and a zero-order hold between samples.
// Calls more often than the period return the held output; a late call is caught up one period per
// call, never several at once. The derivative acts on the error with the nominal period.
//
// The integral is a sum of errors that forgets with the time constant `integralMemory`: each sample
// keeps 1 - SampleTime / integralMemory of the sum before adding its error. It removes a steady
// offset as a plain sum would, but an error that never averages to zero (in flight along a circuit
// the horizontal stages always ask for more acceleration than they get) settles at about its mean
// times integralMemory / SampleTime instead of growing for as long as the drone flies and tilting
// it further every minute. integralMemory <= 0 gives the plain sum.
#include <array>
#include <span>

namespace drone {

class PID {
 public:
  PID(float p, float i, float d, float u);

  // Output for the error `Err` after `deltaTime` seconds; `values` receives the terms of a computed
  // sample (P, I, D, U) and must hold at least four floats.
  float getU(float Err, float deltaTime);
  float getU(float Err, float deltaTime, std::span<float> values);
  // Sum of the absolute errors of all computed samples: how well the controller tracked.
  float getTotError() const { return absError; }

  float kP = 0, kI = 0, kD = 0, kU = 0;
  float lastErr = 0;
  float totErr = 0;
  float absError = 0;
  std::array<float, 4> trashBuffer{};
  float SampleTime = 0.05f;
  float integralMemory = 300;  // seconds
  float accDTime = 0;
  float lastU = 0;
};

}  // namespace drone
