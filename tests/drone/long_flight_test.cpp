// Long flights of the default circuit stay as steady as their first ten minutes: the controllers'
// integrals must not wind up and the route follower must not lose precision as the hours pass.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "game/drone/drone_flight.h"
#include "game/drone/flight_scene.h"
#include "game/drone/waypoint_progress_tracker.h"

namespace drone {
namespace {

struct Window {
  double mean = 0;
  float worst = 0;
};

// Flies `windows` windows of `seconds` each and returns the miss (distance from the drone to its
// route point) per window; the first `settle` seconds of the first window (the climb from the
// start) are left out.
std::vector<Window> FlyWindows(std::uint32_t seed, int windows, double seconds, double settle) {
  FlightSettings s;
  s.seeded = true;
  s.seed = seed;
  s.animateRotors = false;  // as headless runs fly
  droneFlight flight(s);
  auto* tracker = flight.drone(0)->GetComponent<WaypointProgressTracker>();
  const engine::Transform* body = flight.drone(0)->transform();
  const float frame = 1.0f / 60;
  std::vector<Window> result;
  for (int w = 0; w < windows; ++w) {
    const double end = seconds * (w + 1);
    double sum = 0;
    long samples = 0;
    Window window;
    while (flight.simulatedSeconds() < end - 1e-9) {
      flight.Run(frame, frame);
      if (flight.simulatedSeconds() < settle) continue;
      const float miss = engine::Vector3::Distance(body->position(), tracker->getRoutePosition());
      sum += miss;
      ++samples;
      window.worst = std::max(window.worst, miss);
    }
    window.mean = sum / static_cast<double>(samples);
    result.push_back(window);
  }
  EXPECT_EQ(flight.tally(0).secondsBelow1m, 0);
  return result;
}

// An hour on seeds that used to fall within it (1 and 17) and one that used to drift (3): every
// ten-minute window's mean and worst miss within 25 % (or 0.3 m) of the first window's.
class LongFlightTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(LongFlightTest, AnHourIsAsSteadyAsItsFirstTenMinutes) {
  const std::vector<Window> windows = FlyWindows(GetParam(), 6, 600, 10);
  const Window& first = windows.front();
  for (size_t k = 1; k < windows.size(); ++k) {
    const Window& w = windows[k];
    EXPECT_NEAR(w.mean, first.mean, std::max(0.25 * first.mean, 0.3)) << "window " << k + 1;
    EXPECT_NEAR(w.worst, first.worst, std::max(0.25f * first.worst, 0.3f)) << "window " << k + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, LongFlightTest, ::testing::Values(1u, 17u, 3u));

}  // namespace
}  // namespace drone
