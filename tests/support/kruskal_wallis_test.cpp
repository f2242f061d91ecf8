#include "game/drone/stats/kruskal_wallis_test.h"
#include "game/drone/stats/rank_samples.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace {

using Tessel::KruskalWallisTest;

// Reference values below were computed independently with 30-digit arbitrary-precision arithmetic.
TEST(KruskalWallisTest, GammaIsExact) {
  EXPECT_EQ(KruskalWallisTest::Gamma(0.5), 1.7724538509055159);
  EXPECT_EQ(KruskalWallisTest::Gamma(1), 1);
  EXPECT_EQ(KruskalWallisTest::Gamma(3), 2);
  EXPECT_EQ(KruskalWallisTest::Gamma(5), 24);
  EXPECT_EQ(KruskalWallisTest::Gamma(21), 2432902008176640000.0);
  struct Case {
    double x, gamma;
  };
  const Case cases[] = {{1.5, 0.88622692545275801},     {2.5, 1.329340388179137},   {3.5, 3.3233509704478426},
                        {4.5, 11.631728396567449},      {7.5, 1871.2543057977883},  {0.1, 9.5135076986687313},
                        {10.3, 716430.68906237641},     {50.5, 4.2904629123519598e+63},
                        {99.5, 9.3678021146559966e+154}};
  for (const Case& c : cases) EXPECT_NEAR(KruskalWallisTest::Gamma(c.x) / c.gamma, 1, 1e-14) << c.x;
  EXPECT_TRUE(std::isnan(KruskalWallisTest::Gamma(0)));
  EXPECT_TRUE(std::isnan(KruskalWallisTest::Gamma(-1.5)));
  EXPECT_TRUE(std::isnan(KruskalWallisTest::Gamma(NAN)));
}

// The chi-square distribution function over small and large degrees of freedom, at the usual
// 95 % and 99 % critical values and far into both tails, through both expansions of P(a, x).
TEST(KruskalWallisTest, ChiSquareCumMatchesReferenceValues) {
  struct Case {
    double k, x, p;
  };
  const Case cases[] = {
      {1, 0.5, 0.52049987781304654},   {1, 3.841458820694124, 0.95},     {1, 6.634896601021214, 0.99},
      {2, 5.991464547107979, 0.95},    {2, 12.5, 0.99806954586377229},   {3, 0.1, 0.0081625762681235222},
      {3, 7.814727903251178, 0.95},    {4, 9.487729036781154, 0.95},     {5, 1.0, 0.037434226752703631},
      {7, 30.0, 0.99990504027491866},  {9, 16.918977604620448, 0.95},    {19, 10.0, 0.047054202413378148},
      {39, 60.0, 0.98307785133616397}, {99, 120.0, 0.92575614419403321}, {199, 150.0, 0.0039228026823750265},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(KruskalWallisTest::ChiSquareCum(c.k, c.x), c.p, 1e-12) << c.k << " dof at " << c.x;
    EXPECT_NEAR(KruskalWallisTest::ImcompleteGamma(c.k / 2, c.x / 2) / KruskalWallisTest::Gamma(c.k / 2), c.p, 1e-12)
        << c.k << " dof at " << c.x;
  }
  // Closed forms for one and three degrees of freedom.
  for (double x : {0.01, 0.7, 3.0, 11.0, 40.0}) {
    EXPECT_NEAR(KruskalWallisTest::ChiSquareCum(1, x), std::erf(std::sqrt(x / 2)), 1e-14) << x;
    EXPECT_NEAR(KruskalWallisTest::ChiSquareCum(3, x),
                std::erf(std::sqrt(x / 2)) - std::sqrt(2 * x / std::numbers::pi) * std::exp(-x / 2), 1e-14)
        << x;
  }
  EXPECT_EQ(KruskalWallisTest::ChiSquareCum(3, 0), 0);
  EXPECT_EQ(KruskalWallisTest::ChiSquareCum(3, -1), 0);
  EXPECT_EQ(KruskalWallisTest::ChiSquareCum(3, INFINITY), 1);
  EXPECT_EQ(KruskalWallisTest::ChiSquareCum(2, 2000), 1);
  EXPECT_TRUE(std::isnan(KruskalWallisTest::ChiSquareCum(0, 1)));
  EXPECT_TRUE(std::isnan(KruskalWallisTest::ChiSquareCum(2, NAN)));
}

// CalcH's percentage is the chi-square probability of its H, for two to ten groups.
TEST(KruskalWallisTest, CalcHPercentIsTheChiSquareProbability) {
  struct Case {
    std::vector<double> ranks;
    std::vector<std::int64_t> counts;
    double h, percent;
  };
  const Case cases[] = {
      {{7, 14}, {3, 3}, 2.3333333333333335, 87.3369542052},
      {{122, 131}, {10, 12}, 0.21304347826086956, 35.5607656355},
      {{59, 54, 50, 47}, {5, 5, 5, 5}, 0.46285714285714286, 7.30276128425},
      {{67, 119, 180, 208, 246}, {4, 6, 8, 10, 12}, 0.671829268292683, 4.52430348766},
      {{1147, 1403, 1283, 1142, 1184, 1101}, {20, 20, 20, 20, 20, 20}, 2.633388429752066, 24.3714010665},
      {{28, 52, 136, 92, 276, 198, 242, 373, 322, 426}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 13.33482719300901,
       85.1968313369},
      {{15, 40, 65}, {5, 5, 5}, 12.5, 99.806954586377229},
  };
  for (const Case& c : cases) {
    KruskalWallisTest test;
    test.rankSums = c.ranks;
    test.counts = c.counts;
    ASSERT_TRUE(test.CalcH());
    EXPECT_NEAR(test.H, c.h, 1e-12 * c.h) << c.ranks.size() << " groups";
    EXPECT_NEAR(test.Percent, c.percent, 1e-8) << c.ranks.size() << " groups";
  }
}

// Equal mean ranks: H is exactly 0 (never a round-off below it) and so is the probability.
TEST(KruskalWallisTest, EqualMeanRanksGiveZeroNotMinusZeroOrInfinity) {
  struct Case {
    std::vector<double> ranks;
    std::vector<std::int64_t> counts;
  };
  const Case cases[] = {{{10.5, 10.5}, {3, 3}}, {{40, 40, 40}, {5, 5, 5}}, {{111, 222, 333}, {6, 12, 18}}};
  for (const Case& c : cases) {
    KruskalWallisTest test;
    test.rankSums = c.ranks;
    test.counts = c.counts;
    ASSERT_TRUE(test.CalcH());
    EXPECT_EQ(test.H, 0) << c.ranks.size() << " groups";
    EXPECT_EQ(test.Percent, 0) << c.ranks.size() << " groups";
    EXPECT_FALSE(std::signbit(test.Percent)) << c.ranks.size() << " groups";
  }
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

namespace {

// Raw samples ranked together: ties share their mean rank, the tie correction counts every run.
TEST(RankGroups, TiesShareTheirMeanRank) {
  struct Case {
    std::vector<std::vector<double>> groups;
    std::vector<double> rankSums;
    double correction;
    bool ties;
  };
  const Case cases[] = {
      {{{0.61, 0.58, 0.7, 0.58}, {0.55, 0.5, 0.58, 0.49}}, {25, 11}, 1 - 24.0 / 504, true},
      {{{3, 1}, {2, 5, 4}}, {4, 11}, 1, false},
      {{{-1, -1}, {-1}, {2, 2, 7}}, {4, 2, 15}, 1 - (24.0 + 6) / 210, true},
      {{{5, 5}, {5}}, {4, 2}, 0, true},
      {{{1.5}, {}}, {1, 0}, 0, false},
  };
  for (const Case& c : cases) {
    const Tessel::RankedGroups r = Tessel::RankGroups(c.groups);
    EXPECT_EQ(r.rankSums, c.rankSums);
    ASSERT_EQ(r.counts.size(), c.groups.size());
    for (size_t g = 0; g < c.groups.size(); ++g) EXPECT_EQ(r.counts[g], static_cast<std::int64_t>(c.groups[g].size()));
    EXPECT_NEAR(r.tieCorrection, c.correction, 1e-15);
    EXPECT_EQ(r.hasTies, c.ties);
  }
  // The ranked groups feed the test as rank sums would.
  KruskalWallisTest test;
  const Tessel::RankedGroups r = Tessel::RankGroups({{0.61, 0.58, 0.7, 0.58}, {0.55, 0.5, 0.58, 0.49}});
  test.rankSums = r.rankSums;
  test.counts = r.counts;
  ASSERT_TRUE(test.CalcH());
  EXPECT_NEAR(test.H, 12.0 / 72 * (625.0 / 4 + 121.0 / 4) - 27, 1e-12);
}

}  // namespace
