#include "game/drone/stats/kruskal_wallis_test.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace {

using Tessel::KruskalWallisTest;

TEST(KruskalWallisTest, SeparatedGroupsGiveH12Point5) {
  KruskalWallisTest test;
  test.rankSums = {15, 40, 65};
  test.counts = {5, 5, 5};
  ASSERT_TRUE(test.CalcH());
  EXPECT_DOUBLE_EQ(test.H, 12.5);
  // Two degrees of freedom: P = 1 − e^(−H/2).
  EXPECT_NEAR(test.Percent, 100 * (1 - std::exp(-6.25)), 1e-3);
}

TEST(KruskalWallisTest, EqualMeanRanksGiveZero) {
  KruskalWallisTest test;
  test.rankSums = {40, 40, 40};
  test.counts = {5, 5, 5};
  ASSERT_TRUE(test.CalcH());
  EXPECT_NEAR(test.H, 0, 1e-12);
  EXPECT_NEAR(test.Percent, 0, 1e-4);
}

TEST(KruskalWallisTest, GammaAtHalfWholeAndFractionalArguments) {
  EXPECT_EQ(KruskalWallisTest::Gamma(0.5), 1.7724538509055159);
  EXPECT_EQ(KruskalWallisTest::Gamma(1), 1);
  EXPECT_EQ(KruskalWallisTest::Gamma(3), 2);
  EXPECT_EQ(KruskalWallisTest::Gamma(5), 24);
  // Through the integral of Γ(0.5) from 1e-6 with a million trapezoids, which overshoots √π by
  // about 0.003 near the singular end: close to √π / 2 and 3√π / 4, and not the exact values.
  const double gamma15 = KruskalWallisTest::Gamma(1.5);
  EXPECT_NEAR(gamma15, std::sqrt(std::numbers::pi) / 2, 2e-3);
  EXPECT_NEAR(gamma15, 0.88782, 1e-5);
  EXPECT_NEAR(KruskalWallisTest::Gamma(2.5), 3 * std::sqrt(std::numbers::pi) / 4, 3e-3);
  EXPECT_TRUE(std::isnan(KruskalWallisTest::Gamma(0)));
  EXPECT_TRUE(std::isnan(KruskalWallisTest::Gamma(-1.5)));
}

// One and three degrees of freedom (two and four groups) against the closed forms.
TEST(KruskalWallisTest, ChiSquareCumMatchesClosedForms) {
  const double x = 3.0;
  EXPECT_NEAR(KruskalWallisTest::ChiSquareCum(1, x), std::erf(std::sqrt(x / 2)), 2e-3);
  EXPECT_NEAR(KruskalWallisTest::ChiSquareCum(3, x),
              std::erf(std::sqrt(x / 2)) - std::sqrt(2 * x / std::numbers::pi) * std::exp(-x / 2), 2e-3);
}

TEST(KruskalWallisTest, IntegrateIsTheOrderedTrapezoidSum) {
  auto f = [](double t) { return std::sin(3 * t) * std::exp(-t) + t * t; };
  // Short integrations run on one thread, long ones (from 2^18 steps) on several.
  for (std::int64_t steps : {1, 7, 512, 513, 1234, (1 << 18) + 12345}) {
    const double x0 = 0.3, x1 = 2.9;
    double reference = 0;
    for (std::int64_t j = 1; j <= steps; ++j) {
      const double a = f(x0 + (x1 - x0) * static_cast<double>(j - 1) / static_cast<double>(steps));
      const double b = f(x0 + (x1 - x0) * static_cast<double>(j) / static_cast<double>(steps));
      reference += (x1 - x0) / static_cast<double>(steps) * (a + b) / 2;
    }
    EXPECT_EQ(KruskalWallisTest::Integrate(f, x0, x1, steps), reference) << steps << " steps";
  }
  // Exact on a straight line, zero without steps.
  EXPECT_DOUBLE_EQ(KruskalWallisTest::Integrate([](double t) { return 2 * t + 1; }, 0, 3, 7), 12);
  EXPECT_EQ(KruskalWallisTest::Integrate([](double) { return 1.0; }, 0, 3, 0), 0);
}

TEST(KruskalWallisTest, InvalidInputsAreRefusedAndLeaveResults) {
  struct Case {
    std::vector<double> ranks;
    std::vector<std::int64_t> counts;
    const char* why;
  };
  const Case cases[] = {
      {{15, 40}, {5, 5, 5}, "mismatched lengths"},
      {{}, {}, "no groups"},
      {{1}, {1}, "one group"},
      {{15, 40, 65}, {5, 0, 10}, "empty group"},
      {{15, 40, 65}, {5, -5, 15}, "negative count"},
      {{15, 40, 66}, {5, 5, 5}, "rank sums that are not ranks"},
      {{15, NAN, 65}, {5, 5, 5}, "not a number"},
  };
  for (const Case& c : cases) {
    KruskalWallisTest test;
    test.rankSums = c.ranks;
    test.counts = c.counts;
    test.H = 7;
    test.Percent = 8;
    engine::LogCapture log;
    EXPECT_FALSE(test.Validate().empty()) << c.why;
    EXPECT_FALSE(test.CalcH()) << c.why;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[KruskalWallisTest.CalcH]")) << c.why;
    EXPECT_EQ(test.H, 7) << c.why;
    EXPECT_EQ(test.Percent, 8) << c.why;
  }
  KruskalWallisTest tied;  // averaged ties keep the total
  tied.rankSums = {2.5, 7.5};
  tied.counts = {2, 2};
  EXPECT_EQ(tied.Validate(), "");
}

}  // namespace
