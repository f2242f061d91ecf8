#include "game/drone/stats/kruskal_wallis_test.h"

#include <math.h>  // lgamma_r

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#ifdef __linux__
#include <sched.h>
#endif

#include "engine/core/log.h"

namespace Tessel {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
constexpr int kMaxTerms = 100000;

// e^(−x) × x^a / Γ(a), the factor both expansions of P(a, x) share, through logarithms so that it
// neither overflows nor underflows early for large a or x.
// lgamma_r rather than std::lgamma, which writes the process-wide sign variable.
double GammaPrefactor(double a, double x) {
  int sign = 0;
  return std::exp(a * std::log(x) - x - lgamma_r(a, &sign));
}

// P(a, x) by its power series, which converges fast for x < a + 1:
// P = prefactor × Σ_n x^n / (a (a + 1) … (a + n)).
double LowerSeries(double a, double x) {
  double term = 1 / a;
  double sum = term;
  for (int n = 1; n < kMaxTerms; ++n) {
    term *= x / (a + n);
    sum += term;
    if (std::abs(term) < std::abs(sum) * kEpsilon) break;
  }
  return sum * GammaPrefactor(a, x);
}

// Q(a, x) = 1 − P(a, x) by its continued fraction (modified Lentz), which converges fast for
// x ≥ a + 1.
double UpperContinuedFraction(double a, double x) {
  constexpr double tiny = 1e-300;
  double b = x + 1 - a;
  double c = 1 / tiny;
  double d = 1 / b;
  double h = d;
  for (int i = 1; i < kMaxTerms; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::abs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::abs(c) < tiny) c = tiny;
    d = 1 / d;
    const double delta = d * c;
    h *= delta;
    if (std::abs(delta - 1) < kEpsilon) break;
  }
  return h * GammaPrefactor(a, x);
}

}  // namespace

unsigned KruskalWallisTest::IntegrationWorkers(std::int64_t N) {
  if (N < (1 << 18)) return 1;
  unsigned cpus = std::thread::hardware_concurrency();
#ifdef __linux__
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) cpus = static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return std::clamp(cpus, 1u, 8u);
}

std::string KruskalWallisTest::Validate() const {
  if (rankSums.size() != counts.size())
    return fmt::format("{} rank sums but {} counts: give one of each per group", rankSums.size(), counts.size());
  if (counts.size() < 2) return fmt::format("{} group(s): the test needs at least two", counts.size());
  std::int64_t total = 0;
  double rankTotal = 0;
  for (size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] <= 0) return fmt::format("group {} has count {}: every group needs at least one member", i + 1, counts[i]);
    if (!std::isfinite(rankSums[i]) || rankSums[i] < 0)
      return fmt::format("group {} has rank sum {}: rank sums are finite and not negative", i + 1, rankSums[i]);
    total += counts[i];
    rankTotal += rankSums[i];
  }
  const double n = static_cast<double>(total);
  const double expected = n * (n + 1) / 2;
  if (std::abs(rankTotal - expected) > 1e-9 * expected)
    return fmt::format("the rank sums add up to {} but ranks 1..{} add up to {}", rankTotal, total, expected);
  return {};
}

bool KruskalWallisTest::CalcH() {
  if (std::string problem = Validate(); !problem.empty()) {
    engine::Log::Error("[KruskalWallisTest.CalcH] " + problem);
    return false;
  }
  std::int64_t total = 0;
  double s = 0;
  for (size_t i = 0; i < counts.size(); ++i) {
    total += counts[i];
    s += rankSums[i] * rankSums[i] / static_cast<double>(counts[i]);
  }
  const double n = static_cast<double>(total);
  // H is a weighted sum of squares; a value below 0 is round-off of equal mean ranks.
  H = std::max(0.0, s * 12 / (n * (n + 1)) - 3 * (n + 1));
  const double a = (static_cast<double>(counts.size()) - 1) / 2;
  Percent = RegularizedGammaP(a, H / 2) * 100;
  return true;
}

double KruskalWallisTest::ChiSquareCum(double k, double x) { return RegularizedGammaP(k / 2, x / 2); }

double KruskalWallisTest::RegularizedGammaP(double a, double x) {
  if (std::isnan(a) || std::isnan(x) || !(a > 0)) return kNaN;
  if (x <= 0) return 0;
  if (std::isinf(x)) return 1;
  if (x < a + 1) return std::min(1.0, LowerSeries(a, x));
  return std::clamp(1 - UpperContinuedFraction(a, x), 0.0, 1.0);
}

double KruskalWallisTest::ImcompleteGamma(double a, double x) { return RegularizedGammaP(a, x) * Gamma(a); }

double KruskalWallisTest::Gamma(double x) {
  if (x == 0.5) return 1.7724538509055159;
  if (!(x > 0)) return kNaN;
  // Whole numbers up to 23 have factorials that a double holds exactly.
  if (x <= 23 && x == std::floor(x)) {
    double g = 1;
    for (int i = 2; i < static_cast<int>(x); ++i) g *= i;
    return g;
  }
  return std::tgamma(x);
}

}  // namespace Tessel
