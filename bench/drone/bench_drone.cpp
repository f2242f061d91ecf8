// Drone fixed steps per wall second, with the sensors, the flight controller, the rotors, the route
// following and the bodies' physics all included: 30 drones flying their circuits in one world, and
// one drone alone (a step of one drone counts once; 30 drones make 30 steps per fixed step). Each
// run takes off, settles onto the circuit, then flies on until at least two wall seconds have
// passed; the figure is the median of the runs. Prints its figures last, one per line.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/drone/drone_flight.h"

namespace {

constexpr int kRuns = 5;
constexpr double kMinWallSeconds = 2;
constexpr double kChunkSeconds = 2;  // simulated seconds flown between looks at the wall clock

double StepsPerSecond(int drones) {
  drone::FlightSettings s;
  s.drones = drones;
  s.seeded = true;
  s.seed = 1;
  s.animateRotors = false;  // headless: nothing draws the spin
  drone::droneFlight flight(s);
  flight.Run(5);  // take off and settle onto the circuit
  const double simulatedAtStart = flight.simulatedSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  double wall = 0;
  while (wall < kMinWallSeconds) {
    flight.Run(kChunkSeconds);
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  const double flown = flight.simulatedSeconds() - simulatedAtStart;
  const double steps = flown / flight.engine().time().fixedDeltaTime() * drones;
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
  for (int r = 0; r < kRuns; ++r) {
    many.push_back(StepsPerSecond(30));
    one.push_back(StepsPerSecond(1));
    std::printf("run %d: 30 drones %.0f steps/s, 1 drone %.0f steps/s\n", r + 1, many.back(), one.back());
  }
  const auto [lo, hi] = std::minmax_element(many.begin(), many.end());
  std::printf("30 drones: slowest run %.0f, fastest %.0f steps/s\n", *lo, *hi);
  std::printf("drone_steps_per_s_1: %.0f steps/s\n", Median(one));
  std::printf("drone_steps_per_s_30: %.0f steps/s\n", Median(many));
  return 0;
}
