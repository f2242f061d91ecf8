/*
 * Reads a drone's motion from its rigid body, its transform and the heights and places of its four
 * rotors. Rates come from differences between consecutive fixed steps, so each FixedUpdate
 * computes the new value first and stores it as the last one afterwards. Gyro and Magnetometer
 * copy their rotor links from the flight controller in Start, so the controller must hold them by
 * then. The fields stay free of noise; the getters add it on reading.
 */
#include "game/drone/sensors.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "game/drone/drone_movement_controller.h"
#include "game/drone/drone_settings.h"
#include "game/drone/rotor.h"

namespace drone {

using engine::Vector2;
using engine::Vector3;

namespace {
const engine::Quaternion kToFlight = engine::Quaternion::AngleAxis(45.0f, Vector3::up());
const engine::Quaternion kToBody = engine::Quaternion::AngleAxis(-45.0f, Vector3::up());
constexpr float kSmall = 0.0001f;

Vector3 Mid(const engine::Ref<rotor>& a, const engine::Ref<rotor>& b) { return (a->transform()->position() + b->transform()->position()) * 0.5f; }
Vector2 Flat(Vector3 v) { return {v.x, v.z}; }

// Unsigned angle in degrees between two horizontal vectors; 0 when either is too short.
float AngleDeg(Vector2 a, Vector2 b) {
  float root = std::sqrt((a.x * a.x + a.y * a.y) * (b.x * b.x + b.y * b.y));
  if (root < 1e-15f) return 0;
  float c = (a.x * b.x + a.y * b.y) / root;
  // Rounding can push the cosine of parallel vectors just past 1, where acos gives not a number.
  c = c < -1 ? -1 : (c > 1 ? 1 : c);
  return std::acos(c) * engine::kRad2Deg;
}

float FixedStep(const engine::Component& c) { return c.engine().time().fixedDeltaTime(); }

// Copies the rotor links of the flight controller on the same drone.
template <class Sensor>
void TakeRotors(Sensor& s) {
  // Without a controller the links stay as they were; if they are empty, Gyro skips its steps and
  // Magnetometer reports yaw 0.
  auto* controller = s.template GetComponent<droneMovementController>();
  if (!controller) return;
  s.helixV1 = controller->helixV1.get();
  s.helixV2 = controller->helixV2.get();
  s.helixO1 = controller->helixO1.get();
  s.helixO2 = controller->helixO2.get();
}
}  // namespace

Vector3 bodyToFlightFrame(Vector3 v) { return kToFlight * v; }
Vector3 flightToBodyFrame(Vector3 v) { return kToBody * v; }

// ---- Accelerometer ----

void Accelerometer::Awake() {
  engine::Random& r = engine().random();
  noiseAcc = noiseAddVector3(r);
  noiseVel = noiseAddVector3(r);
  body_ = GetComponent<engine::Rigidbody>();
}

void Accelerometer::FixedUpdate() {
  if (!body_) return;
  const float dt = FixedStep(*this);
  Vector3 world = body_->velocity();
  Vector3 local = transform()->InverseTransformDirection(world);
  LocalLinearVelocity = droneSettings::setZeroIflessThan(bodyToFlightFrame(local), kSmall);
  // Both velocities are in the turning flight frame, so a drone that yaws at constant world
  // velocity still shows an acceleration here.
  LocalLinearAcceleration = droneSettings::setZeroIflessThan((LocalLinearVelocity - lastVelocity) / dt, kSmall);
  lastVelocity = LocalLinearVelocity;
  LV = droneSettings::setZeroIflessThan(world, kSmall);
}

// ---- Barometer ----

void Barometer::Awake() {
  engine::Random& r = engine().random();
  nHeight = noiseAdder(r);
  nSpeed = noiseAdder(r);
  nAcc = noiseAdder(r);
  // Starting from the real height avoids a false first speed: from 0, a drone placed at 100 m
  // would read 5000 m/s after a 0.02 s step.
  height = lastHeight = transform()->position().y;
  verticalSpeed = lastSpeed = verticalAcc = 0;
}

void Barometer::FixedUpdate() {
  const float dt = FixedStep(*this);
  height = transform()->position().y;
  verticalSpeed = (height - lastHeight) / dt;
  verticalAcc = (verticalSpeed - lastSpeed) / dt;
  lastHeight = height;
  lastSpeed = verticalSpeed;
}

// ---- GPS ----

void GPS::Awake() {
  engine::Random& r = engine().random();
  noiseX = noiseAdder(r);
  noiseY = noiseAdder(r);
}

Vector2 GPS::getCoords() {
  // Read at the moment of the call and not in a fixed step, so there is no stored position to go
  // stale.
  Vector3 p = transform()->position();
  float x = noiseX.getNoise(p.x);
  float z = noiseY.getNoise(p.z);
  return {x, z};
}

// ---- Gyro ----

void Gyro::Start() {
  TakeRotors(*this);
  engine::Random& r = engine().random();
  nRoll = noiseAdder(r);
  nRollSpeed = noiseAdder(r);
  nRollAcc = noiseAdder(r);
  nPitch = noiseAdder(r);
  nPitchSpeed = noiseAdder(r);
  nPitchAcc = noiseAdder(r);
  // Distance from the front pair's midpoint to the back pair's. It scales both pitch and roll, and
  // while it is 0 FixedUpdate leaves all readings unchanged.
  if (helixV1 && helixV2 && helixO1 && helixO2)
    distanceBetweenHelixes = Vector3::Distance(Mid(helixV1, helixO1), Mid(helixV2, helixO2));
}

void Gyro::FixedUpdate() {
  if (!(helixV1 && helixV2 && helixO1 && helixO2) || distanceBetweenHelixes <= 0) return;
  const float dt = FixedStep(*this);
  const float yV1 = helixV1->transform()->position().y;
  const float yV2 = helixV2->transform()->position().y;
  const float yO1 = helixO1->transform()->position().y;
  const float yO2 = helixO2->transform()->position().y;

  // Back height minus front height, so positive means nose down. The rates derive from this
  // difference in metres, not from an angle: a change from 0 to 0.2 m in 0.02 s gives 10 m/s.
  const float P = (yV2 + yO2) / 2 - (yV1 + yO1) / 2;
  pitchVel = (P - lastPitch) / dt;
  pitchAcc = (pitchVel - lastPitchVel) / dt;
  lastPitch = P;
  lastPitchVel = pitchVel;
  pitch = droneSettings::normalizeBetween(P, 0, distanceBetweenHelixes);

  // Same scheme across the other axis: positive when the V2 and O1 side is the higher one.
  const float R = (yV2 + yO1) / 2 - (yV1 + yO2) / 2;
  rollVel = (R - lastRoll) / dt;
  rollAcc = (rollVel - lastRollVel) / dt;
  lastRoll = R;
  lastRollVel = rollVel;
  roll = droneSettings::normalizeBetween(R, 0, distanceBetweenHelixes);
}

// ---- Magnetometer ----

void Magnetometer::Start() {
  engine::Random& r = engine().random();
  nYaw = noiseAdder(r);
  nSpeed = noiseAdder(r);
  TakeRotors(*this);
  // Needs the rotor links taken just above; setting both values keeps the first step from seeing a
  // jump in heading.
  yaw = lastYaw = getYawINT();
}

void Magnetometer::FixedUpdate() {
  const float dt = FixedStep(*this);
  yaw = getYawINT();
  float d = yaw - lastYaw;
  // Yaw wraps at half a turn. Going from 0.99 to -0.99 gives d = -1.98, and adding 2 makes it the
  // true 0.02, or 3.6 degrees. This holds while the drone turns less than 180 degrees per step.
  if (std::fabs(d) >= 1) d += d > 0 ? -2.0f : 2.0f;
  yawVel = d / dt;
  lastYaw = yaw;
}

float Magnetometer::getYawINT() const {
  if (!ready()) return 0;
  const Vector2 front = Flat(Mid(helixV1, helixO1));
  const Vector2 h = front - Flat(Mid(helixV2, helixO2));
  const Vector2 here = Flat(transform()->position());
  const Vector2 n = northPolePosition - here;
  const float theta = AngleDeg(h, n);
  const float sideA = Vector2::Distance(Flat(Mid(helixV2, helixO1)), northPolePosition);
  const float sideB = Vector2::Distance(Flat(Mid(helixV1, helixO2)), northPolePosition);
  // The angle is unsigned, so the side decides the sign: positive when the V2 and O1 side is
  // farther from the pole than the other.
  const float sign = sideA > sideB ? 1.0f : -1.0f;
  return sign * droneSettings::normalizeBetween(theta, 0, 180);
}

float Magnetometer::getYawToCenterOn(Vector2 destPoint) const {
  const Vector2 here = Flat(transform()->position());
  const float theta = AngleDeg(destPoint - here, northPolePosition - here);
  // The pole lies far along +z, so comparing x tells the side. From the origin, a point at (-10,
  // 0) is about 90 degrees off and gives 0.5; one at (10, 0) gives -0.5.
  return (here.x > destPoint.x ? 1.0f : -1.0f) * theta / 180.0f;
}

Vector3 Magnetometer::worldToLocalPoint(Vector3 worldPt, Vector3 lookingAtPoint) {
  const float d = Vector3::Distance(transform()->position(), worldPt);
  // Needs no wrapping, as a surplus of 2 units is a full circle to the sine and cosine below. A
  // delta of 0.5 turns by -90 degrees and yields (-d, 0, 0). The yaw is a noisy read, so repeated
  // calls can differ.
  const float delta = getYawToCenterOn(lookingAtPoint) - getYaw();
  const float turn = -180.0f * delta * engine::kDeg2Rad;
  // (0, 0, d) turned about up by `turn`.
  return {d * std::sin(turn), 0, d * std::cos(turn)};
}

}  // namespace drone
