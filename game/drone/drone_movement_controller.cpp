/*
 * Flies a four-rotor drone by nested control loops, run once per fixed step. FixedUpdate turns the
 * route into a local offset, the x and z loops turn that into wanted roll and pitch, and the
 * height, pitch, roll and yaw loops turn their errors into changes of four rotor powers. These
 * powers persist between steps, so the loops' outputs are increments and not absolute settings.
 * The powers are then limited, sent to the rotors and used to turn the body.
 */
#include "game/drone/drone_movement_controller.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/drone/line_drawer.h"
#include "game/drone/rotor.h"
#include "game/drone/sensors.h"

namespace drone {

using engine::Vector3;
using S = droneSettings;

// Copies the settings and route but leaves out the PID controllers, the sensor references, the
// line tickets and the current rotor powers. Copying the shared pointers would make two drones
// drive the same PID objects; a copy finds its own sensors in findParts and gets its controllers
// in Start or later.
droneMovementController::droneMovementController(const droneMovementController& o)
    : ComponentBase(o),
      helixV1(o.helixV1),
      helixV2(o.helixV2),
      helixO1(o.helixO1),
      helixO2(o.helixO2),
      targetX(o.targetX),
      targetY(o.targetY),
      targetZ(o.targetZ),
      target(o.target),
      routePosition(o.routePosition),
      lookingAtPoint(o.lookingAtPoint),
      stayOnFixedPoint(o.stayOnFixedPoint),
      testing(o.testing),
      constVertVel(o.constVertVel),
      constVertAcc(o.constVertAcc),
      constAxisVel(o.constAxisVel),
      constAxisAcc(o.constAxisAcc),
      constYawVel(o.constYawVel),
      constHorizVel(o.constHorizVel),
      constHorizAcc(o.constHorizAcc),
      startAfter(o.startAfter) {}

// Fills only the empty references, so it can run again in Start to pick up sensors added after
// Awake and leaves those already set alone.
void droneMovementController::findParts() {
  if (!gyro) gyro = GetComponent<Gyro>();
  if (!acc) acc = GetComponent<Accelerometer>();
  if (!bar) bar = GetComponent<Barometer>();
  if (!gps) gps = GetComponent<GPS>();
  if (!mag) mag = GetComponent<Magnetometer>();
}

void droneMovementController::Awake() { findParts(); }

void droneMovementController::Start() {
  findParts();
  // An enabled GainSource is left to supply the controllers. If it has not done so by the first
  // active step, FixedUpdate builds the default ones.
  bool gainSourceActive = false;
  for (const auto& c : gameObject()->components())
    if (dynamic_cast<const GainSource*>(c.get()) && c->enabled()) gainSourceActive = true;
  if (!gainSourceActive) buildDefaultControllers();
  if (!linedrawer) linedrawer = GetComponentInChildren<lineDrawer>(true);
  if (linedrawer) {
    ticket1 = linedrawer->getTicket();
    ticket2 = linedrawer->getTicket();
    ticket3 = linedrawer->getTicket();
    ticket4 = linedrawer->getTicket();
  }
}

void droneMovementController::buildDefaultControllers() {
  yPID = std::make_shared<PID>(S::verticalPID_P, S::verticalPID_I, S::verticalPID_D, S::verticalPID_U);
  yawPID = std::make_shared<PID>(S::yawPID_P, S::yawPID_I, S::yawPID_D, S::yawPID_U);
  rollPID = std::make_shared<PID>(S::orizPID_P, S::orizPID_I, S::orizPID_D, S::orizPID_U);
  pitchPID = std::make_shared<PID>(S::orizPID_P, S::orizPID_I, S::orizPID_D, S::orizPID_U);
  zPID = std::make_shared<PID>(S::axisPID_P, S::axisPID_I, S::axisPID_D, S::axisPID_U);
  xPID = std::make_shared<PID>(S::axisPID_P, S::axisPID_I, S::axisPID_D, S::axisPID_U);
}

void droneMovementController::setKs(std::shared_ptr<PID> y, std::shared_ptr<PID> z, std::shared_ptr<PID> x,
                                    std::shared_ptr<PID> pitch, std::shared_ptr<PID> roll,
                                    std::shared_ptr<PID> yaw) {
  yPID = std::move(y);
  zPID = std::move(z);
  xPID = std::move(x);
  pitchPID = std::move(pitch);
  rollPID = std::move(roll);
  yawPID = std::move(yaw);
}

void droneMovementController::setConsts(float vVel, float vAcc, float aVel, float aAcc, float yVel, float orVel,
                                        float orAcc) {
  constVertVel = vVel;
  constVertAcc = vAcc;
  constAxisVel = aVel;
  constAxisAcc = aAcc;
  constYawVel = yVel;
  constHorizVel = orVel;
  constHorizAcc = orAcc;
  testing = true;
}

// Record layout: 0 to 3 height, 4 to 7 the z and x axes, 8 to 11 yaw, 12 to 15 pitch and roll, and
// from 16 on the constants, where entry 21 is not read. Axes with equal gains still get separate
// PID objects, so their histories do not mix.
void droneMovementController::loadGains(const GainsRecord& g) {
  setKs(std::make_shared<PID>(g[0], g[1], g[2], g[3]), std::make_shared<PID>(g[4], g[5], g[6], g[7]),
        std::make_shared<PID>(g[4], g[5], g[6], g[7]), std::make_shared<PID>(g[12], g[13], g[14], g[15]),
        std::make_shared<PID>(g[12], g[13], g[14], g[15]), std::make_shared<PID>(g[8], g[9], g[10], g[11]));
  setConsts(g[16], g[17], g[18], g[19], g[20], g[22], g[23]);
}

float droneMovementController::keepOnRange01(float num) {
  // Comparisons with NaN are false, so without this test a NaN would fall through to the rotors
  // and stay in the stored power.
  if (std::isnan(num)) return 0;
  if (num > 1) return 1;
  if (num <= 0) return 0;
  return num;
}

float droneMovementController::torqueGeneratedBy(const rotor& r) {
  // The sign follows the spin direction, so two rotors of equal power and opposite spin cancel
  // out.
  return (r.counterclockwise ? -1.0f : 1.0f) * denormalizeTorque(r.power) * 10.0f;
}

float droneMovementController::step() const { return engine().time().fixedDeltaTime(); }

void droneMovementController::applyTorque(float amount) {
  engine::Transform* t = transform();
  // The yaw effect is applied by turning the transform directly; multiplying by the step makes the
  // amount a rate per second.
  t->Rotate(t->up() * (amount * step()), false);
}

// The four mixers share the stored powers. This one changes the total; the other three raise two
// rotors and lower two by the same amount, so the total stays the same until the powers are
// limited. With powers of 0.5, a roll change of 0.1 gives V1 and O2 0.6, V2 and O1 0.4.
void droneMovementController::modifyAllRotorsRotation(float i) {
  pV1 += i;
  pV2 += i;
  pO1 += i;
  pO2 += i;
}
void droneMovementController::modifyRollRotorsRotation(float i) {
  pV1 += i;
  pV2 -= i;
  pO1 -= i;
  pO2 += i;
}
void droneMovementController::modifyPitchRotorsRotation(float i) {
  pV1 += i;
  pV2 -= i;
  pO1 += i;
  pO2 -= i;
}
// Sets the V pair against the O pair, which is how yawStabilization turns the drone.
void droneMovementController::modifyPairsRotorsRotation(float i) {
  pV1 += i;
  pV2 += i;
  pO1 -= i;
  pO2 -= i;
}

void droneMovementController::FixedUpdate() {
  const float dt = step();
  startAfter -= dt;
  if (startAfter > 0) return;
  // Without these sensors and rotors the step ends before the powers are touched.
  if (!(gyro && acc && bar && mag && helixV1 && helixV2 && helixO1 && helixO2)) return;
  if (!hasControllers()) buildDefaultControllers();

  const Vector3 targetPos = target ? target->transform()->position() : routePosition;
  // The flag comes from the yaw error of the previous step. While it is set, x and z both come
  // from one conversion and the height is the route point's.
  if (stayOnFixedPoint) {
    Vector3 v = mag->worldToLocalPoint(routePosition, targetPos);
    targetZ = v.z;
    targetX = v.x;
    targetY = routePosition.y;
  } else {
    targetZ = mag->worldToLocalPoint(targetPos, lookingAtPoint).z;
    targetX = mag->worldToLocalPoint(routePosition, lookingAtPoint).x;
    // The height aimed for is halfway between the two points: 10 and 12 give 11.
    targetY = (routePosition.y + targetPos.y) / 2;
  }

  if (lineDrawer* ld = linedrawer.get()) {
    const float ownHeight = transform()->position().y;
    // targetY is an altitude while the other two are offsets from the drone, so the own height is
    // subtracted before drawing.
    ld->drawPosition(ticket3, flightToBodyFrame({targetX, targetY - ownHeight, targetZ}));
    ld->drawPosition(ticket1, flightToBodyFrame({targetX, 0, 0}));
    ld->drawPosition(ticket2, flightToBodyFrame({0, 0, targetZ}));
  }

  // These run before idealYaw is renewed below, so their yaw damping uses the previous step's
  // heading. The limit of 0.4 bounds the lean that the position loops can ask for.
  idealPitch = S::keepOnAbsRange(zStabilization(targetZ), 0.4f);
  idealRoll = S::keepOnAbsRange(xStabilization(targetX), 0.4f);
  idealYaw = mag->getYawToCenterOn(lookingAtPoint);
  yStabilization(targetY);
  pitchStabilization(idealPitch);
  rollStabilization(idealRoll);
  const float r = yawStabilization(idealYaw);
  stayOnFixedPoint = r < 0.22f;

  // Limited once, after the four loops have added their parts. Limiting in between would lose
  // corrections: 0.95 + 0.1 - 0.08 ends at 0.97, but at 0.92 if cut to 1 halfway.
  pV1 = keepOnRange01(pV1);
  pV2 = keepOnRange01(pV2);
  pO1 = keepOnRange01(pO1);
  pO2 = keepOnRange01(pO2);
  helixV1->setPower(denormalizePower(pV1));
  helixV2->setPower(denormalizePower(pV2));
  helixO1->setPower(denormalizePower(pO1));
  helixO2->setPower(denormalizePower(pO2));

  applyTorque(torqueGeneratedBy(*helixV1) + torqueGeneratedBy(*helixV2) + torqueGeneratedBy(*helixO1) +
              torqueGeneratedBy(*helixO2));
}

void droneMovementController::Update() {
  if (save) {
    // Cleared first, so one request gives one write.
    save = false;
    if (dS) dS->write();
  }
}

void droneMovementController::yStabilization(float targetAltitude) {
  const float h = bar->getHeight();
  const float a = bar->getverticalAcc();
  const float v = bar->getverticalSpeed();
  // The height error gives a wanted speed, the speed error a wanted acceleration, and the PID
  // works on the acceleration error. The limits keep a distant target from asking for too much.
  const float s = S::keepOnRange((targetAltitude - h) * cVertVel(), S::saturationValues::minVerticalVel,
                                 S::saturationValues::maxVerticalVel);
  // Close to the target and nearly still, the powers stay as they are: an error of 0.003 with a
  // speed of 0.001 changes nothing.
  if (std::fabs(targetAltitude - h) + std::fabs(v) <= 0.005f) return;
  const float w = S::keepOnRange((s - v) * cVertAcc(), S::saturationValues::minVerticalAcc,
                                 S::saturationValues::maxVerticalAcc);
  modifyAllRotorsRotation(yPID->getU(w - a, step()));
}

void droneMovementController::pitchStabilization(float wantedPitch) {
  const float p = gyro->getPitch();
  const float pa = gyro->getPitchAcc();
  const float pv = gyro->getPitchVel();
  const float q = (wantedPitch - p) * cHorizVel() - pv;
  // The error here is measured minus wanted, the reverse of yStabilization, and it drives V1 and
  // O1 against V2 and O2.
  modifyPitchRotorsRotation(pitchPID->getU(pa - q * cHorizAcc(), step()));
}

void droneMovementController::rollStabilization(float wantedRoll) {
  const float r = gyro->getRoll();
  const float ra = gyro->getRollAcc();
  const float rv = gyro->getRollVel();
  const float q = (wantedRoll - r) * cHorizVel() - rv;
  modifyRollRotorsRotation(rollPID->getU(ra - q * cHorizAcc(), step()));
}

float droneMovementController::yawStabilization(float wantedYaw) {
  float d = mag->getYaw() - wantedYaw;
  // A full turn is 2 in these units, so this takes the short way round: yaw 0.9 with -0.9 wanted
  // gives 1.8, which becomes -0.2.
  if (std::fabs(d) >= 1) d += d > 0 ? -2.0f : 2.0f;
  const float w = mag->getYawVel();
  // The factor is larger near the heading because it is multiplied by the error: 0.5 gives a
  // weight of 5 and 0.2 gives 10.
  const float k = std::fabs(d) > 0.3f ? -10.0f : -50.0f;
  modifyPairsRotorsRotation(yawPID->getU(std::fabs(d) * k * (-d * cYawVel() - w), step()));
  return std::fabs(wantedYaw - mag->getYaw());
}

float droneMovementController::zStabilization(float wantedZ) {
  const float t = S::keepOnAbsRange(wantedZ, 30);
  const float a = acc->getLinearAcceleration().z;
  const float v = acc->getLocalLinearVelocity().z;
  const float s = S::keepOnAbsRange(t * cAxisVel(), S::saturationValues::maxHorizontalVel);
  const float w = S::keepOnAbsRange((s - v) * cAxisAcc(), 3);
  // Movement is held back while the drone faces the wrong way. A yaw difference of 0.25 leaves 75%
  // of the correction, and from 1 on nothing is left.
  const float f = keepOnRange01(std::fabs(idealYaw - mag->getYaw()));
  return zPID->getU((w - a) * (1 - f), step());
}

// The same chain as zStabilization on the x axis, with its own PID; the result becomes the wanted
// roll.
float droneMovementController::xStabilization(float wantedX) {
  const float t = S::keepOnAbsRange(wantedX, 30);
  const float a = acc->getLinearAcceleration().x;
  const float v = acc->getLocalLinearVelocity().x;
  const float s = S::keepOnAbsRange(t * cAxisVel(), S::saturationValues::maxHorizontalVel);
  const float w = S::keepOnAbsRange((s - v) * cAxisAcc(), 3);
  const float f = keepOnRange01(std::fabs(idealYaw - mag->getYaw()));
  return xPID->getU((w - a) * (1 - f), step());
}

}  // namespace drone
