#pragma once
// The flight controller of one drone. Every fixed step it reads the drone's sensors, runs a cascade
// of six PID controllers (height, forward, lateral, pitch, roll, yaw) and turns their outputs into
// four rotor commands in [0, 1]. The commands are integrated: each stage adds its output to the
// commands kept from the previous step. Height, pitch and roll act through the physics (rotor
// thrusts); the yaw turn is applied by turning the body directly.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"
#include "game/drone/drone_settings.h"
#include "game/drone/pid.h"

namespace engine {
class GameObject;
}

namespace drone {

class Accelerometer;
class Barometer;
class GPS;
class Gyro;
class Magnetometer;
class rotor;
class lineDrawer;

// Marks a component that installs the flight controller's gains itself (a tuning individual, a
// configuration reader). While one is present and enabled on the drone, the controller does not
// build its default controllers.
class GainSource {
 public:
  virtual ~GainSource() = default;
};

// Something that records a flight and can write it out when asked.
class flightRecorder {
 public:
  virtual ~flightRecorder() = default;
  virtual void write() = 0;
};

class droneMovementController : public engine::ComponentBase<droneMovementController> {
 public:
  droneMovementController() = default;
  // A copy keeps the authored settings; controllers, commands and sensor links start afresh.
  droneMovementController(const droneMovementController& o);

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;

  void setKs(std::shared_ptr<PID> y, std::shared_ptr<PID> z, std::shared_ptr<PID> x, std::shared_ptr<PID> pitch,
             std::shared_ptr<PID> roll, std::shared_ptr<PID> yaw);
  void setConsts(float vVel, float vAcc, float aVel, float aAcc, float yVel, float orVel, float orAcc);
  // Six fresh controllers and the seven cascade constants from a gains record.
  void loadGains(const GainsRecord& gains);
  // The six default controllers; the cascade constants stay the class-wide defaults.
  void buildDefaultControllers();

  void setRoutePos(engine::Vector3 v) { routePosition = v; }
  void setLookingPoint(engine::Vector3 v) { lookingAtPoint = v; }
  void followTarget(bool b) { stayOnFixedPoint = b; }

  static float denormalize(float pow, float lBound, float uBound) { return (uBound - lBound) * pow + lBound; }
  static float denormalizePower(float pow) { return 2.8f * pow + 0.2f; }
  static float denormalizeTorque(float pow) { return 2.8f * pow + 0.2f; }
  // 0 for not-a-number, else clamped to [0, 1] (with 0 for anything not above 0).
  static float keepOnRange01(float num);
  static float torqueGeneratedBy(const rotor& r);
  // Turns the body about its vertical axis by amount * step degrees.
  void applyTorque(float amount);

  void modifyAllRotorsRotation(float i);
  void modifyRollRotorsRotation(float i);
  void modifyPitchRotorsRotation(float i);
  void modifyPairsRotorsRotation(float i);

  // The stages of one step (public so that a test can drive one stage).
  void yStabilization(float targetAltitude);
  void pitchStabilization(float wantedPitch);
  void rollStabilization(float wantedRoll);
  float yawStabilization(float wantedYaw);
  float zStabilization(float wantedZ);
  float xStabilization(float wantedX);

  // Sensors, rotors and controllers.
  engine::Ref<Gyro> gyro;
  engine::Ref<Accelerometer> acc;
  engine::Ref<Barometer> bar;
  engine::Ref<GPS> gps;
  engine::Ref<Magnetometer> mag;
  engine::Ref<rotor> helixV1, helixV2, helixO1, helixO2;
  std::shared_ptr<PID> yawPID, rollPID, pitchPID, yPID, zPID, xPID;

  float idealPitch = 0, idealRoll = 0, idealYaw = 0;
  float targetX = 0, targetY = 10, targetZ = 0;
  engine::Ref<engine::GameObject> target;
  engine::Vector3 routePosition{};
  engine::Vector3 lookingAtPoint{};
  bool stayOnFixedPoint = false;
  bool testing = false;
  float constVertVel = 0, constVertAcc = 0, constAxisVel = 0, constAxisAcc = 0, constYawVel = 0,
        constHorizVel = 0, constHorizAcc = 0;
  float pV1 = 0, pV2 = 0, pO1 = 0, pO2 = 0;
  engine::Ref<lineDrawer> linedrawer;
  int ticket1 = 0, ticket2 = 0, ticket3 = 0, ticket4 = 0;
  flightRecorder* dS = nullptr;
  flightRecorder* dSOut = nullptr;
  bool save = false;
  float startAfter = 0.1f;

 private:
  float cVertVel() const { return testing ? constVertVel : droneSettings::constVerticalIdealVelocity; }
  float cVertAcc() const { return testing ? constVertAcc : droneSettings::constVerticalIdealAcceler; }
  float cAxisVel() const { return testing ? constAxisVel : droneSettings::constAxisIdealVelocity; }
  float cAxisAcc() const { return testing ? constAxisAcc : droneSettings::constAxisIdealAcceler; }
  float cYawVel() const { return testing ? constYawVel : droneSettings::constYawIdealVelocity; }
  float cHorizVel() const { return testing ? constHorizVel : droneSettings::constHorizontalIdealVelocity; }
  float cHorizAcc() const { return testing ? constHorizAcc : droneSettings::constHorizontalIdealAcceler; }
  bool hasControllers() const { return yawPID && rollPID && pitchPID && yPID && zPID && xPID; }
  void findParts();
  float step() const;
};

}  // namespace drone
