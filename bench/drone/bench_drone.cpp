// The sensors' noise draw against the straightforward form of the same draw (the same values from
// the same generator), in nanoseconds a reading, timed in alternating stretches. Then drone fixed
// steps per wall second, with the sensors, the flight controller, the rotors, the route
// following and the bodies' physics all included: 30 drones flying their circuits in one world, and
// one drone alone (a step of one drone counts once; 30 drones make 30 steps per fixed step). Each
// run takes off, settles onto the circuit, then flies on until at least two wall seconds have
// passed; the figure is the median of the runs. Prints its figures last, one per line.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/drone/drone_flight.h"
#include "game/drone/noise.h"
#include "tests/drone/straightforward_noise.h"

namespace {

constexpr int kRuns = 5;
constexpr double kMinWallSeconds = 2;
constexpr double kChunkSeconds = 2;  // simulated seconds flown between looks at the wall clock

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Readings of a flight's sizes: heights of a few metres and attitudes near 0, each with the sigma
// of a value straying a little from its history, and every fiftieth steady (sigma 0).
struct Reading {
  float val, sigma;
};
std::vector<Reading> FlightLikeReadings() {
  std::vector<Reading> r(4096);
  for (size_t k = 0; k < r.size(); ++k) {
    const float t = static_cast<float>(k);
    const float d = 0.05f * std::sin(0.37f * t);
    r[k] = {k % 4 ? 0.02f * std::sin(0.11f * t) : 7 + 0.3f * std::sin(0.01f * t), k % 50 ? d * d : 0.0f};
  }
  return r;
}

// Called as the sensors' draw is, out of line.
[[gnu::noinline]] float StraightforwardDraw(float val, float sigma, engine::Random& random) {
  return drone::straightforward::AddNoise(val, sigma, random);
}

// Median nanoseconds a reading of each form, timed in alternating stretches of one table each.
void NoiseDrawNs(double& sensors, double& straight) {
  const std::vector<Reading> readings = FlightLikeReadings();
  engine::Random a, b;
  a.Seed(1);
  b.Seed(1);
  std::vector<double> ta, tb;
  float sinkA = 0, sinkB = 0;
  using Clock = std::chrono::steady_clock;
  const auto perReading = [&](Clock::time_point t0) {
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / static_cast<double>(readings.size());
  };
  for (int stretch = 0; stretch < 400; ++stretch) {
    // Whichever form goes first in a pair runs slower; each goes first in every other pair.
    for (int k = 0; k < 2; ++k) {
      const auto t0 = Clock::now();
      if ((stretch + k) % 2 == 0) {
        for (const Reading& r : readings) sinkA += drone::addNoise(r.val, r.sigma, a);
        ta.push_back(perReading(t0));
      } else {
        for (const Reading& r : readings) sinkB += StraightforwardDraw(r.val, r.sigma, b);
        tb.push_back(perReading(t0));
      }
    }
  }
  if (sinkA != sinkB || a.generator()() != b.generator()()) std::printf("the two forms drew different values\n");
  sensors = Median(ta);
  straight = Median(tb);
}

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

}  // namespace

int main() {
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  double sensorsNs = 0, straightNs = 0;
  NoiseDrawNs(sensorsNs, straightNs);
  std::vector<double> many, one;
  for (int r = 0; r < kRuns; ++r) {
    many.push_back(StepsPerSecond(30));
    one.push_back(StepsPerSecond(1));
    std::printf("run %d: 30 drones %.0f steps/s, 1 drone %.0f steps/s\n", r + 1, many.back(), one.back());
  }
  const auto [lo, hi] = std::minmax_element(many.begin(), many.end());
  std::printf("30 drones: slowest run %.0f, fastest %.0f steps/s\n", *lo, *hi);
  std::printf("noise_draw_ns: %.2f ns\n", sensorsNs);
  std::printf("noise_draw_ns_straightforward: %.2f ns\n", straightNs);
  std::printf("drone_steps_per_s_1: %.0f steps/s\n", Median(one));
  std::printf("drone_steps_per_s_30: %.0f steps/s\n", Median(many));
  return 0;
}
