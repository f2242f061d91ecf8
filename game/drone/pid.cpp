#include "game/drone/pid.h"

#include <cmath>
#include <memory>

#include "engine/core/engine.h"

namespace drone {

namespace {
// Serial numbers of the controllers made under one engine, starting at 0.
struct PidSerials {
  int next = 0;
};

int NextSerial() {
  engine::Engine* e = engine::Engine::CurrentOrNull();
  if (!e) return 0;
  PidSerials* serials = e->Get<PidSerials>();
  if (!serials) {
    e->Provide(std::make_shared<PidSerials>());
    serials = e->Get<PidSerials>();
  }
  return serials->next++;
}
}  // namespace

PID::PID(float p, float i, float d, float u) : myId(NextSerial()), kP(p), kI(i), kD(d), kU(u) {}

float PID::getU(float Err, float deltaTime) { return getU(Err, deltaTime, trashBuffer); }

float PID::getU(float Err, float deltaTime, std::span<float> values) {
  float t = accDTime + deltaTime;
  if (t <= SampleTime) {
    accDTime = t;
    return lastU;
  }
  accDTime = t - SampleTime;
  float prev = lastErr;
  lastErr = Err;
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
