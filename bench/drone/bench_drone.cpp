// Drone fixed steps per wall second, with the sensors, the flight controller, the rotors, the route
// following and the bodies' physics all included: 30 drones flying their circuits in one world, and
// one drone alone. Prints its figures last, one per line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/drone/drone_flight.h"

namespace {

double StepsPerSecond(int drones) {
  drone::FlightSettings s;
  s.drones = drones;
  s.seeded = true;
  s.seed = 1;
  s.animateRotors = false;  // headless: nothing draws the spin
  drone::droneFlight flight(s);
  flight.Run(5);  // take off and settle onto the circuit
  const double seconds = drones > 1 ? 20 : 60;
  const auto t0 = std::chrono::steady_clock::now();
  flight.Run(seconds);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double steps = seconds / flight.engine().time().fixedDeltaTime() * drones;
  return steps / wall;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  std::vector<double> many, one;
  for (int r = 0; r < 3; ++r) {
    many.push_back(StepsPerSecond(30));
    one.push_back(StepsPerSecond(1));
    std::printf("run %d: 30 drones %.0f steps/s, 1 drone %.0f steps/s\n", r + 1, many.back(), one.back());
  }
  std::printf("drone_steps_per_s_30: %.0f\n", Median(many));
  std::printf("drone_steps_per_s_1: %.0f\n", Median(one));
  return 0;
}
