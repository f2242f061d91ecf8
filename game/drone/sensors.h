#pragma once
// The five simulated sensors of a drone. Each derives its quantity from the body once per fixed
// step; every read passes the value through the sensor's own noise source (and feeds its history,
// so each read is a fresh draw). Heights are in metres, attitude and heading normalised, horizontal
// velocities in the flight frame (the body frame turned 45 degrees about up).
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "game/drone/noise.h"

namespace engine {
class Rigidbody;
}

namespace drone {

class rotor;

// Turns a body-frame vector into the flight frame (+45 degrees about up) and back.
engine::Vector3 bodyToFlightFrame(engine::Vector3 v);
engine::Vector3 flightToBodyFrame(engine::Vector3 v);

class Accelerometer : public engine::ComponentBase<Accelerometer> {
 public:
  void Awake() override;
  void FixedUpdate() override;

  engine::Vector3 getLocalLinearVelocity() { return noiseVel.getNoise(LocalLinearVelocity); }
  engine::Vector3 getLinearAcceleration() { return noiseAcc.getNoise(LocalLinearAcceleration); }

  engine::Vector3 LocalLinearVelocity{};
  engine::Vector3 lastVelocity{};
  engine::Vector3 LocalLinearAcceleration{};
  engine::Vector3 LV{};
  noiseAddVector3 noiseVel;
  noiseAddVector3 noiseAcc;

 private:
  engine::Rigidbody* body_ = nullptr;
};

class Barometer : public engine::ComponentBase<Barometer> {
 public:
  void Awake() override;
  void FixedUpdate() override;

  float getHeight() { return nHeight.getNoise(height); }
  float getverticalSpeed() { return nSpeed.getNoise(verticalSpeed); }
  float getverticalAcc() { return nAcc.getNoise(verticalAcc); }

  float height = 0, lastHeight = 0, verticalSpeed = 0, lastSpeed = 0, verticalAcc = 0;
  noiseAdder nHeight, nSpeed, nAcc;
};

class GPS : public engine::ComponentBase<GPS> {
 public:
  void Awake() override;
  // Noisy (x, z) of the drone's world position.
  engine::Vector2 getCoords();

  noiseAdder noiseX, noiseY;
};

class Gyro : public engine::ComponentBase<Gyro> {
 public:
  void Start() override;
  void FixedUpdate() override;

  float getPitch() { return nPitch.getNoise(pitch); }
  float getPitchVel() { return nPitchSpeed.getNoise(pitchVel); }
  float getPitchAcc() { return nPitchAcc.getNoise(pitchAcc); }
  float getRoll() { return nRoll.getNoise(roll); }
  float getRollVel() { return nRollSpeed.getNoise(rollVel); }
  float getRollAcc() { return nRollAcc.getNoise(rollAcc); }

  engine::Ref<rotor> helixV1;
  engine::Ref<rotor> helixV2;
  engine::Ref<rotor> helixO1;
  engine::Ref<rotor> helixO2;
  float distanceBetweenHelixes = 0;
  float pitch = 0, lastPitch = 0, pitchVel = 0, lastPitchVel = 0, pitchAcc = 0;
  float roll = 0, lastRoll = 0, rollVel = 0, lastRollVel = 0, rollAcc = 0;
  noiseAdder nRoll, nRollSpeed, nRollAcc, nPitch, nPitchSpeed, nPitchAcc;
};

class Magnetometer : public engine::ComponentBase<Magnetometer> {
 public:
  // Horizontal (x, z) of the far point all headings are measured from.
  static constexpr engine::Vector2 northPolePosition{0, 40000};

  void Start() override;
  void FixedUpdate() override;

  float getYaw() { return nYaw.getNoise(yaw); }
  float getYawVel() { return nSpeed.getNoise(yawVel); }
  // Bearing of a point in yaw units (+-1 = +-180 degrees from the pole), without noise.
  float getYawToCenterOn(engine::Vector2 destPoint) const;
  float getYawToCenterOn(engine::Vector3 destPoint) const { return getYawToCenterOn(engine::Vector2{destPoint.x, destPoint.z}); }
  // (0, 0, distance to worldPt) turned from the current heading towards lookingAtPoint, in the
  // flight frame.
  engine::Vector3 worldToLocalPoint(engine::Vector3 worldPt, engine::Vector3 lookingAtPoint);
  engine::Vector3 getNorthPolePosition() const { return {northPolePosition.x, northPolePosition.y, 0}; }
  // Heading from the rotor layout, in yaw units; 0 when facing the pole.
  float getYawINT() const;

  engine::Ref<rotor> helixV1;
  engine::Ref<rotor> helixV2;
  engine::Ref<rotor> helixO1;
  engine::Ref<rotor> helixO2;
  float yaw = 0, lastYaw = 0, yawVel = 0;
  noiseAdder nYaw, nSpeed;

 private:
  bool ready() const { return helixV1 && helixV2 && helixO1 && helixO2; }
};

}  // namespace drone
