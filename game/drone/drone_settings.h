#pragma once
// Default gains and cascade constants of the flight controller, the airframe's saturation limits,
// the layout of the 24-number gains record, and small scalar clamping helpers.
#include <array>

#include "engine/math/vector3.h"

namespace drone {

// Slots: 0-3 vertical P I D U, 4-7 axis (forward and lateral), 8-11 yaw, 12-15 attitude (roll and
// pitch), 16 vertical velocity, 17 vertical acceleration, 18 axis velocity, 19 axis acceleration,
// 20 yaw velocity, 21 carried along and not read, 22 horizontal velocity, 23 horizontal acceleration.
using GainsRecord = std::array<float, 24>;

class droneSettings {
 public:
  static constexpr float verticalPID_P = 0.7635331f;
  static constexpr float verticalPID_I = 0.001476288f;
  static constexpr float verticalPID_D = 0.0001088255f;
  static constexpr float verticalPID_U = 0.1f;
  static constexpr float axisPID_P = 0.2242663f;
  static constexpr float axisPID_I = 0.00006129676f;
  static constexpr float axisPID_D = 0.007565225f;
  static constexpr float axisPID_U = 0.5f;
  static constexpr float yawPID_P = 0.07649516f;
  static constexpr float yawPID_I = 0.00002469936f;
  static constexpr float yawPID_D = 0.002099928f;
  static constexpr float yawPID_U = 0.2f;
  static constexpr float orizPID_P = 0.05998019f;
  static constexpr float orizPID_I = 0.00005116195f;
  static constexpr float orizPID_D = 0.002372454f;
  static constexpr float orizPID_U = 0.3f;

  static constexpr float constVerticalIdealVelocity = 0.385772f;
  static constexpr float constVerticalIdealAcceler = 0.6716582f;
  static constexpr float constAxisIdealVelocity = 0.482393f;
  static constexpr float constAxisIdealAcceler = 0.9510251f;
  static constexpr float constYawIdealVelocity = 0.5534329f;
  static constexpr float constHorizontalIdealVelocity = 0.9380789f;
  static constexpr float constHorizontalIdealAcceler = 0.9398623f;

  struct saturationValues {
    static constexpr float minRotationSpeed = 0.2f;
    static constexpr float maxRotationSpeed = 3.0f;
    static constexpr float minTorque = 0.2f;
    static constexpr float maxTorque = 3.0f;
    static constexpr float minVerticalVel = -8.0f;
    static constexpr float maxVerticalVel = 15.0f;
    static constexpr float minVerticalAcc = -6.0f;
    static constexpr float maxVerticalAcc = 3.0f;
    static constexpr float maxHorizontalVel = 5.0f;
  };

  // The defaults above as a gains record (slot 21 is 0).
  static GainsRecord defaultGains();

  static float normalizeBetween(float n, float lbound, float ubound) { return (n - lbound) / (ubound - lbound); }
  static float keepOnRange(float num, float lBound, float uBound) {
    return num > uBound ? uBound : (num < lBound ? lBound : num);
  }
  static float keepOnAbsRange(float num, float bound) { return num > bound ? bound : (num < -bound ? -bound : num); }
  static bool isInsideRange(float num, float lBound, float uBound) { return lBound <= num && num <= uBound; }
  static float setZeroIflessThan(float num, float bound) { return (num > bound || num < -bound) ? num : 0.0f; }
  static engine::Vector3 setZeroIflessThan(engine::Vector3 v, float bound) {
    return {setZeroIflessThan(v.x, bound), setZeroIflessThan(v.y, bound), setZeroIflessThan(v.z, bound)};
  }
};

}  // namespace drone
