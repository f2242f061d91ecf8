// Flights on several threads at once, each in its own engine and physics world, fly exactly as they
// do one after another: nothing of one flight reaches another.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <latch>
#include <ostream>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "game/drone/drone_flight.h"

namespace drone {
namespace {

struct Case {
  std::uint32_t seed;
  bool circuit;
};
constexpr std::array<Case, 4> kCases{{{3, true}, {4, false}, {5, true}, {6, false}}};
constexpr double kSeconds = 30;

// The figures `drone fly` reports, from the first drone's tally.
struct Figures {
  double seconds = 0, simulated = 0;
  float meanDistance = 0, maxDistance = 0, maxDistanceAfterSettling = 0, minHeight = 0;
  double secondsBelow1m = 0, distanceMade = 0;
  bool ranInItsOwnEngine = false;  // the thread's current engine was the flight's own throughout
  bool operator==(const Figures&) const = default;
};

void PrintTo(const Figures& f, std::ostream* out) {
  *out << "{seconds " << f.seconds << ", simulated " << f.simulated << ", mean " << f.meanDistance << ", max "
       << f.maxDistance << ", max after settling " << f.maxDistanceAfterSettling << ", min height " << f.minHeight
       << ", below 1 m " << f.secondsBelow1m << " s, made " << f.distanceMade << " m, own engine "
       << f.ranInItsOwnEngine << "}";
}

// A headless flight set up as `drone fly --headless --seed` sets it up.
Figures Fly(const Case& c) {
  FlightSettings settings;
  settings.circuit = c.circuit;
  settings.seeded = true;
  settings.seed = c.seed;
  settings.animateRotors = false;
  droneFlight flight(settings);
  bool own = engine::Engine::CurrentOrNull() == &flight.engine();
  for (double flown = 0; flown < kSeconds; flown += 1) {
    flight.Run(1);
    own = own && engine::Engine::CurrentOrNull() == &flight.engine();
  }
  const flightTally& t = flight.tally(0);
  Figures f;
  f.seconds = t.seconds;
  f.simulated = flight.simulatedSeconds();
  f.meanDistance = t.meanDistance();
  f.maxDistance = t.maxDistance;
  f.maxDistanceAfterSettling = t.maxDistanceAfterSettling;
  f.minHeight = t.minHeight;
  f.secondsBelow1m = t.secondsBelow1m;
  f.distanceMade = t.distanceMade;
  f.ranInItsOwnEngine = own;
  return f;
}

TEST(ParallelFlightsTest, FourThreadsFlyAsTheSameFlightsOneAfterAnother) {
  std::vector<Figures> oneByOne;
  for (const Case& c : kCases) oneByOne.push_back(Fly(c));
  EXPECT_EQ(engine::Engine::CurrentOrNull(), nullptr) << "every flight's engine has left the thread";

  std::vector<Figures> parallel(kCases.size());
  std::array<bool, kCases.size()> leftNothingBehind{};
  std::latch start(static_cast<std::ptrdiff_t>(kCases.size()));
  {
    std::vector<std::jthread> threads;
    for (size_t i = 0; i < kCases.size(); ++i)
      threads.emplace_back([&, i] {
        start.arrive_and_wait();  // all four fly at the same time
        parallel[i] = Fly(kCases[i]);
        leftNothingBehind[i] = engine::Engine::CurrentOrNull() == nullptr;
      });
  }

  for (size_t i = 0; i < kCases.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "seed " << kCases[i].seed << (kCases[i].circuit ? " circuit" : " point"));
    EXPECT_TRUE(oneByOne[i].ranInItsOwnEngine);
    EXPECT_NEAR(oneByOne[i].simulated, kSeconds, 0.02);
    EXPECT_EQ(parallel[i], oneByOne[i]);
    EXPECT_TRUE(leftNothingBehind[i]);
  }
  // The seeds matter, so equal figures are not just four copies of one flight.
  EXPECT_NE(oneByOne[0].meanDistance, oneByOne[2].meanDistance);
  EXPECT_NE(oneByOne[1].meanDistance, oneByOne[3].meanDistance);
}

}  // namespace
}  // namespace drone
