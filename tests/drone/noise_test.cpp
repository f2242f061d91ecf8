/*
 * Checks sensor noise that grows with how far a new value lies from the mean of the latest fifty,
 * the new value included. The squared distance, capped at 2, is sigma, and it scales a random
 * deviate limited to half a unit either way, then a tenth of that is added to the value. The
 * adders draw from the generator handed to them, so the number of draws matters as much as the
 * readings. The tests cover sigma and its window first, then the exact draws, and finally the
 * deviates and the vector form.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/core/random.h"
#include "game/drone/noise.h"
#include "tests/drone/straightforward_noise.h"

namespace drone {
namespace {

class NoiseTest : public ::testing::Test {
 protected:
  engine::Random random;
};

// Equal values put the mean on the value itself, so sigma is 0. The 200 readings run well past the
// window, and 0.1f, which has no exact binary form, would show rounding in the mean.
TEST_F(NoiseTest, ConstantReadsExactly) {
  noiseAdder n(random);
  for (int k = 0; k < 200; ++k) ASSERT_EQ(n.getNoise(5.0f), 5.0f);
  noiseAdder m(random);
  for (int k = 0; k < 200; ++k) ASSERT_EQ(m.getNoise(0.1f), 0.1f);
}

TEST_F(NoiseTest, FirstReadIsClean) {
  for (float v : {-3.0f, 0.5f, 1000.0f}) {
    noiseAdder n(random);
    EXPECT_EQ(n.getNoise(v), v);
  }
}

TEST_F(NoiseTest, JumpAfterZerosUsesTheWindowMean) {
  bool sawNoise = false;
  for (int trial = 0; trial < 50; ++trial) {
    noiseAdder n(random);
    for (int k = 0; k < 49; ++k) n.getNoise(0);
    // The window now holds 49 zeros and a 1, so sigma is (1 - 0.02) squared, or 0.9604, and the
    // noise is at most 0.9604 * 0.5 * 0.1 = 0.048.
    float r = n.getNoise(1);
    EXPECT_NEAR(n.sigma, 0.9604f, 1e-5);  // mean 0.02
    EXPECT_LE(std::fabs(r - 1), 0.048f + 1e-6f);
    sawNoise = sawNoise || r != 1;
  }
  EXPECT_TRUE(sawNoise);
}

TEST_F(NoiseTest, OnlyTheLatestFiftyValuesCount) {
  noiseAdder n(random);
  for (int k = 0; k < 10; ++k) n.getNoise(100);  // pushed out by the fifty below
  for (int k = 0; k < 49; ++k) n.getNoise(0);
  // After 59 readings one value of 100 is still in the window, and the next reading pushes it out.
  EXPECT_EQ(n.filled, 50);
  n.getNoise(1);
  EXPECT_NEAR(n.sigma, 0.9604f, 1e-5);
}

TEST_F(NoiseTest, SigmaIsCappedSoNoiseStaysWithinATenth) {
  float largest = 0;
  for (int trial = 0; trial < 300; ++trial) {
    noiseAdder n(random);
    for (int k = 0; k < 60; ++k) n.getNoise(0);
    float r = n.getNoise(10);
    // The mean is 0.2, and 9.8 squared is about 96, far over the cap. The noise is then at most 2
    // * 0.5 * 0.1 = 0.1.
    EXPECT_EQ(n.sigma, 2);
    largest = std::max(largest, std::fabs(r - 10));
  }
  EXPECT_LE(largest, 0.1f + 1e-5f);
  EXPECT_GT(largest, 0.02f);
}

// Comparing bits tells 0.0f from -0.0f, which compare equal as floats.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Every reading is val + sigma * deviate * 0.1 with one fresh deviate per reading, bit for bit, and
// the shared generator ends where the straightforward draws leave it: signals of every size,
// constants and zeros (sigma 0, so no noise but a draw all the same) and negative zeros included.
TEST_F(NoiseTest, ReadingsAreTheStraightforwardDrawsInStep) {
  struct Signal {
    const char* name;
    float (*at)(int k);
  } signals[] = {
      {"height near 7 m", [](int k) { return 7 + 0.002f * std::sin(0.05f * static_cast<float>(k)); }},
      {"position near 120 m", [](int k) { return 120 + 0.01f * static_cast<float>(k); }},
      {"attitude near 0", [](int k) { return 0.01f * std::sin(0.3f * static_cast<float>(k)); }},
      {"constant", [](int) { return 5.0f; }},
      {"zero", [](int) { return 0.0f; }},
      {"negative zero", [](int) { return -0.0f; }},
      {"zeros of both signs", [](int k) { return k % 3 ? 0.0f : -0.0f; }},
      {"steps", [](int k) { return (k / 60) % 2 ? 10.0f : 0.0f; }},
      {"tiny", [](int k) { return 1e-30f * static_cast<float>(k % 7); }},
  };
  for (const Signal& signal : signals) {
    engine::Random drawn, straight;
    drawn.Seed(17);
    straight.Seed(17);
    noiseAdder n(drawn);
    for (int k = 0; k < 5000; ++k) {
      const float val = signal.at(k);
      const float got = n.getNoise(val);
      // Sigma is taken from the adder after its reading, so this checks the draw and the sum, not
      // sigma itself.
      const float want = straightforward::AddNoise(val, n.sigma, straight);
      ASSERT_EQ(Bits(got), Bits(want)) << signal.name << ", reading " << k << ": " << got << " vs " << want;
    }
    // Equal next outputs show that neither side made a draw more or less.
    EXPECT_EQ(drawn.generator()(), straight.generator()()) << signal.name;
  }
}

TEST_F(NoiseTest, DeviatesOutsideThreeSigmaGiveNoNoise) {
  struct Case {
    float g, want;
  } cases[] = {{-3.5f, 0}, {3.01f, 0}, {-3, -0.5f}, {3, 0.5f}, {0, 0}, {1.5f, 0.25f}};
  // Deviates from -3 to 3, both ends included, are divided by 6: 1.5 gives 0.25.
  for (const auto& c : cases) EXPECT_FLOAT_EQ(deviateToUnitRange(c.g), c.want) << c.g;
}

TEST_F(NoiseTest, PolarMethodGivesStandardNormalDeviates) {
  double sum = 0, sumSq = 0;
  const int n = 20000;
  for (int k = 0; k < n; ++k) {
    double g = gaussianFloat(random);
    ASSERT_TRUE(std::isfinite(g));
    sum += g;
    sumSq += g * g;
  }
  // With 20000 draws the mean has a standard error of about 0.007 and the mean square one of 0.01,
  // so both tolerances leave more than four of them.
  EXPECT_NEAR(sum / n, 0, 0.03);
  EXPECT_NEAR(sumSq / n, 1, 0.05);
}

TEST_F(NoiseTest, VectorDrawsEachComponentOnItsOwn) {
  noiseAddVector3 v(random);
  for (int k = 0; k < 30; ++k) v.getNoise({0, 7, 0});
  engine::Vector3 r = v.getNoise({0, 7, 3});
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 7);
  // Only z leaves its mean: 3 after thirty zeros gives about 8.4, capped at 2, while x and y keep
  // sigma 0 and read exactly.
  EXPECT_NEAR(v.zN.sigma, 2, 1e-6);
  EXPECT_NEAR(r.z, 3, 0.1f + 1e-5f);
}

}  // namespace
}  // namespace drone
