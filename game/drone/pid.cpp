/*
 * Samples the controller at a fixed rate: the short overload lends its own buffer for the terms,
 * and the long one does the work.
 */
#include "game/drone/pid.h"

#include <cmath>

namespace drone {

PID::PID(float p, float i, float d, float u) : kP(p), kI(i), kD(d), kU(u) {}

float PID::getU(float Err, float deltaTime) { return getU(Err, deltaTime, trashBuffer); }

float PID::getU(float Err, float deltaTime, std::span<float> values) {
  float t = accDTime + deltaTime;
  if (t <= SampleTime) {
    accDTime = t;
    return lastU;
  }
  // The surplus carries over: 0.04 s held plus 0.02 s computes a sample and leaves 0.01 s.
  accDTime = t - SampleTime;
  float prev = lastErr;
  lastErr = Err;
  if (integralMemory > 0) totErr *= 1 - SampleTime / integralMemory;
  totErr += Err;
  absError += std::fabs(Err);
  values[0] = kP * Err;
  values[1] = kI * totErr;
  values[2] = kD * (Err - prev);
  float T = SampleTime;
  float u = kU * (kP * Err + (Err - prev) * (kD / T) + T * kI * totErr);
  values[3] = kU * u;
  lastU = u;
  return u;
}

}  // namespace drone
