// The flight controller's stages, the sensors and the rotors on one drone of the default airframe,
// driven by hand (no fixed steps run unless a test asks for them).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/drone/drone_flight.h"
#include "game/drone/drone_movement_controller.h"
#include "game/drone/polyline.h"
#include "game/drone/rotor.h"
#include "game/drone/sensors.h"

namespace drone {
namespace {

using engine::Quaternion;
using engine::Vector3;

class ControllerTest : public ::testing::Test {
 protected:
  ControllerTest() : flight_(Settings()) {
    d = flight_.drone(0);
    c = d->GetComponent<droneMovementController>();
    mag = d->GetComponent<Magnetometer>();
    bar = d->GetComponent<Barometer>();
    acc = d->GetComponent<Accelerometer>();
    gyro = d->GetComponent<Gyro>();
    rb = d->GetComponent<engine::Rigidbody>();
    flight_.engine().Frame(0);  // starts every component, runs no fixed step
  }
  static FlightSettings Settings() {
    FlightSettings s;
    s.circuit = false;
    s.seeded = true;
    s.seed = 11;
    return s;
  }
  // Makes the next call of a controller compute a sample.
  static void Due(PID& pid) { pid.accDTime = pid.SampleTime; }
  // Turns the drone so that its heading is `yaw` (in yaw units).
  void SetHeading(float yaw) {
    d->transform()->set_rotation(Quaternion::AngleAxis(45 - 180 * yaw, Vector3::up()));
  }

  droneFlight flight_;
  engine::GameObject* d = nullptr;
  droneMovementController* c = nullptr;
  Magnetometer* mag = nullptr;
  Barometer* bar = nullptr;
  Accelerometer* acc = nullptr;
  Gyro* gyro = nullptr;
  engine::Rigidbody* rb = nullptr;
};

TEST_F(ControllerTest, FacingAPointReadsItsBearing) {
  const Vector3 here = d->transform()->position();
  for (float yaw : {0.0f, 0.25f, -0.25f, 0.6f, -0.75f, 0.95f}) {
    SetHeading(yaw);
    EXPECT_NEAR(mag->getYawINT(), yaw, 1e-3) << yaw;
    // A point straight ahead along the heading has that bearing.
    const Vector3 ahead = here + Quaternion::AngleAxis(-180 * yaw, Vector3::up()) * Vector3{0, 0, 20};
    EXPECT_NEAR(mag->getYawToCenterOn(ahead), yaw, 1e-3) << yaw;
  }
}

TEST_F(ControllerTest, BearingsNorthAndSouth) {
  const Vector3 here{0, 5, 0};
  d->transform()->set_position(here);
  EXPECT_FLOAT_EQ(mag->getYawToCenterOn(Vector3{0, 0, 50}), 0);
  EXPECT_FLOAT_EQ(mag->getYawToCenterOn(Vector3{0, 0, -50}), -1);
  EXPECT_NEAR(mag->getYawToCenterOn(Vector3{-10, 0, 0}), 0.5f, 1e-5);  // west: to the left
  EXPECT_NEAR(mag->getYawToCenterOn(Vector3{10, 0, 0}), -0.5f, 1e-5);
}

TEST_F(ControllerTest, WorldToLocalPointIsInTheFlightFrame) {
  SetHeading(0);
  const Vector3 here = d->transform()->position();
  Vector3 v = mag->worldToLocalPoint(here + Vector3{10, 0, 0}, here + Vector3{10, 0, 0});
  EXPECT_NEAR(v.x, 10, 1e-3);  // to the right
  EXPECT_NEAR(v.z, 0, 1e-3);
  v = mag->worldToLocalPoint(here + Vector3{0, 0, -6}, here + Vector3{0, 0, 40});
  EXPECT_NEAR(v.z, 6, 1e-3);  // faces the look point: everything lies ahead
}

TEST_F(ControllerTest, YawRateAcrossTheHalfTurn) {
  SetHeading(-0.95f);
  mag->lastYaw = 0.95f;
  mag->FixedUpdate();
  EXPECT_NEAR(mag->yaw, -0.95f, 1e-3);
  EXPECT_NEAR(mag->yawVel, 0.1f / 0.02f, 0.1f);
}

TEST_F(ControllerTest, SmallVelocityComponentsReadZero) {
  d->transform()->set_rotation(Quaternion::identity());
  rb->set_velocity({0.00005f, 2, 0.00005f});
  acc->lastVelocity = {};
  acc->FixedUpdate();
  EXPECT_EQ(acc->LocalLinearVelocity.x, 0);
  EXPECT_EQ(acc->LocalLinearVelocity.z, 0);
  EXPECT_NEAR(acc->LocalLinearVelocity.y, 2, 1e-5);
  EXPECT_EQ(acc->LV.x, 0);
  EXPECT_NEAR(acc->LocalLinearAcceleration.y, 100, 1e-3);
  EXPECT_EQ(acc->LocalLinearAcceleration.x, 0);
  // The flight frame is the body frame turned 45 degrees: body forward reads half forward, half left.
  rb->set_velocity({0, 0, 1});
  acc->FixedUpdate();
  EXPECT_NEAR(acc->LocalLinearVelocity.z, std::sqrt(0.5f), 1e-5);
  EXPECT_NEAR(acc->LocalLinearVelocity.x, std::sqrt(0.5f), 1e-5);
}

TEST_F(ControllerTest, GyroReadsTiltFromRotorHeights) {
  SetHeading(0);
  // Nose (flight forward) down by 10 degrees: the front pair sinks, pitch is the sine.
  const Quaternion level = d->transform()->rotation();
  d->transform()->set_rotation(level * Quaternion::AngleAxis(-45, Vector3::up()) *
                               Quaternion::AngleAxis(10, Vector3::right()) *
                               Quaternion::AngleAxis(45, Vector3::up()));
  gyro->FixedUpdate();
  EXPECT_NEAR(gyro->pitch, std::sin(10 * engine::kDeg2Rad), 1e-3);
  EXPECT_NEAR(gyro->roll, 0, 1e-3);
}

TEST_F(ControllerTest, HeightStageClampsTheWantedSpeed) {
  struct Case {
    float error, speed, wantInput;
  } cases[] = {
      {100, 12, (15 - 12) * 0.6716582f},     // asks for 15, not 38.6
      {-100, -9, (-8 + 9) * 0.6716582f},     // asks for -8
      {2, 0, 2 * 0.385772f * 0.6716582f},    // inside the limits
      {0, 20, -6},                           // the acceleration clamp
  };
  for (const auto& k : cases) {
    Due(*c->yPID);
    bar->nHeight = bar->nSpeed = bar->nAcc = noiseAdder(flight_.engine().random());  // fresh sources read their first value clean
    bar->height = 10;
    bar->verticalSpeed = k.speed;
    bar->verticalAcc = 0;
    c->pV1 = 0.5f;
    c->yStabilization(10 + k.error);
    EXPECT_NEAR(c->yPID->lastErr, k.wantInput, 0.02f) << k.error;
    EXPECT_NE(c->pV1, 0.5f);
  }
}

TEST_F(ControllerTest, NoHeightCorrectionAtTheExactHeight) {
  bar->height = 10;
  bar->verticalSpeed = 0;
  bar->verticalAcc = 0;
  Due(*c->yPID);
  c->pV1 = c->pV2 = c->pO1 = c->pO2 = 0.5f;
  c->yStabilization(10);
  EXPECT_EQ(c->yPID->accDTime, c->yPID->SampleTime);  // not called
  EXPECT_EQ(c->yPID->totErr, 0);
  EXPECT_EQ(c->pV1, 0.5f);
  EXPECT_EQ(c->pO2, 0.5f);
}

TEST_F(ControllerTest, HeadingErrorWrapsTheShortWay) {
  struct Case {
    float yaw, ideal, d;
  } cases[] = {{0.2f, -1.0f, -0.8f}, {-0.5f, 1.0f, 0.5f}, {0.1f, 0.0f, 0.1f}};
  for (const auto& k : cases) {
    mag->yaw = k.yaw;
    mag->yawVel = 0;
    mag->nYaw = noiseAdder(flight_.engine().random());  // a fresh source reads its first value clean
    Due(*c->yawPID);
    c->yawStabilization(k.ideal);
    const float gain = std::fabs(k.d) > 0.3f ? -10.0f : -50.0f;
    EXPECT_NEAR(c->yawPID->lastErr, std::fabs(k.d) * gain * (-k.d * droneSettings::constYawIdealVelocity), 1e-3)
        << k.yaw << " " << k.ideal;
  }
}

TEST_F(ControllerTest, TurnedAwayDroneAsksForNoHorizontalMotion) {
  mag->yaw = 0;
  c->idealYaw = 1;  // facing 180 degrees away
  Due(*c->zPID);
  Due(*c->xPID);
  EXPECT_EQ(c->zStabilization(25), 0);
  EXPECT_EQ(c->xStabilization(-25), 0);
  EXPECT_EQ(c->zPID->lastErr, 0);
}

TEST_F(ControllerTest, CommandsAreClampedAndNotANumberBecomesZero) {
  c->startAfter = 0;
  struct Case {
    float command, power;
  } cases[] = {{50, 3.0f}, {-50, 0.2f}, {std::numeric_limits<float>::quiet_NaN(), 0.2f}};
  for (const auto& k : cases) {
    c->pV1 = c->pV2 = c->pO1 = c->pO2 = k.command;
    c->FixedUpdate();
    for (rotor* r : {c->helixV1.get(), c->helixV2.get(), c->helixO1.get(), c->helixO2.get()})
      EXPECT_FLOAT_EQ(r->getPower(), k.power);
  }
  EXPECT_FLOAT_EQ(droneMovementController::keepOnRange01(0.3f), 0.3f);
  EXPECT_EQ(droneMovementController::keepOnRange01(0), 0);
}

TEST_F(ControllerTest, EqualPowersGiveNoTurn) {
  for (rotor* r : {c->helixV1.get(), c->helixV2.get(), c->helixO1.get(), c->helixO2.get()}) r->setPower(1.7f);
  float sum = 0;
  for (rotor* r : {c->helixV1.get(), c->helixV2.get(), c->helixO1.get(), c->helixO2.get()})
    sum += droneMovementController::torqueGeneratedBy(*r);
  EXPECT_EQ(sum, 0);
  EXPECT_FLOAT_EQ(droneMovementController::torqueGeneratedBy(*c->helixV1), (2.8f * 1.7f + 0.2f) * 10);
  // More on the V pair turns the body to the right (clockwise seen from above): yaw falls.
  SetHeading(0);
  c->helixV1->setPower(2.0f);
  c->helixV2->setPower(2.0f);
  float turn = 0;
  for (rotor* r : {c->helixV1.get(), c->helixV2.get(), c->helixO1.get(), c->helixO2.get()})
    turn += droneMovementController::torqueGeneratedBy(*r);
  c->applyTorque(turn);
  EXPECT_LT(mag->getYawINT(), -0.001f);
}

TEST_F(ControllerTest, StartsWithAFreeFall) {
  const float y0 = d->transform()->position().y;
  flight_.engine().Frame(0.08f);  // four fixed steps, all inside the start-up delay
  for (rotor* r : {c->helixV1.get(), c->helixV2.get(), c->helixO1.get(), c->helixO2.get()})
    EXPECT_EQ(r->getPower(), 0);
  EXPECT_LT(rb->velocity().y, -0.6f);
  EXPECT_LT(d->transform()->position().y, y0);
  flight_.engine().Frame(0.04f);
  EXPECT_GE(c->helixV1->getPower(), 0.2f);
}

TEST_F(ControllerTest, GainsRecordInstallsFreshControllers) {
  GainsRecord g = droneSettings::defaultGains();
  g[4] = 0.3f;   // axis P
  g[18] = 0.7f;  // axis velocity constant
  c->yPID->getU(1, 1);  // the old controller has a history
  c->loadGains(g);
  EXPECT_TRUE(c->testing);
  EXPECT_EQ(c->yPID->totErr, 0);
  EXPECT_FLOAT_EQ(c->zPID->kP, 0.3f);
  EXPECT_FLOAT_EQ(c->xPID->kP, 0.3f);
  EXPECT_NE(c->zPID, c->xPID);  // same gains, separate controllers
  EXPECT_NE(c->rollPID, c->pitchPID);
  EXPECT_FLOAT_EQ(c->yawPID->kP, g[8]);
  EXPECT_FLOAT_EQ(c->rollPID->kU, g[15]);
  EXPECT_FLOAT_EQ(c->constAxisVel, 0.7f);
  EXPECT_FLOAT_EQ(c->constHorizVel, g[22]);
  EXPECT_FLOAT_EQ(c->constHorizAcc, g[23]);
}

TEST_F(ControllerTest, SpokesAreDrawnFromTheOrigin) {
  flight_.Run(1);
  auto* lines = d->GetComponent<polyline>();
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->positionCount(), 20);
  EXPECT_EQ(c->ticket1, 0);
  EXPECT_EQ(c->ticket2, 2);
  EXPECT_EQ(c->ticket3, 4);
  EXPECT_EQ(c->ticket4, 6);
  EXPECT_GT(lines->GetPosition(c->ticket3).magnitude(), 1);  // towards the point 3 m above
  for (int k : {1, 3, 5, 6, 7}) EXPECT_EQ(lines->GetPosition(k), Vector3::zero()) << k;
}

// A gain source on the drone: the controller leaves its controllers to it.
class GainsFromFile : public engine::ComponentBase<GainsFromFile>, public GainSource {
 public:
  void Start() override { GetComponent<droneMovementController>()->loadGains(droneSettings::defaultGains()); }
};

TEST(GainSourceTest, ControllerLeavesItsGainsToAnActiveSource) {
  for (bool enabled : {true, false}) {
    engine::Engine e;
    e.Provide(std::make_shared<engine::PhysicsWorld>());
    engine::GameObject* o = e.scene().CreateGameObject("Drone");
    auto* source = o->AddComponent<GainsFromFile>();
    source->set_enabled(enabled);
    auto* c = o->AddComponent<droneMovementController>();
    e.Frame(0);
    EXPECT_EQ(c->testing, enabled);
    EXPECT_NE(c->yPID, nullptr);
  }
}

TEST(RotorTest, FindsTheBodyAtTheTaggedAncestorOrTheTop) {
  engine::Engine e;
  e.Provide(std::make_shared<engine::PhysicsWorld>());
  engine::Scene& scene = e.scene();
  engine::GameObject* top = scene.CreateGameObject("Top");
  auto* topBody = top->AddComponent<engine::Rigidbody>();
  engine::GameObject* mid = scene.CreateGameObject("Mid", top->transform());
  engine::GameObject* leaf = scene.CreateGameObject("Rotor", mid->transform());
  EXPECT_EQ(rotor::findBody(leaf->transform()), topBody);
  mid->set_tag("Player");
  auto* midBody = mid->AddComponent<engine::Rigidbody>();
  EXPECT_EQ(rotor::findBody(leaf->transform()), midBody);
}

}  // namespace
}  // namespace drone
