#include "game/drone/stats/kruskal_wallis_test.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#ifdef __linux__
#include <sched.h>
#endif

#include "engine/core/log.h"

namespace Tessel {

namespace {

// t^(p) × e^(−t), the gamma integrand with p = a − 1.
struct GammaIntegrand {
  double power;
  double operator()(double t) const { return std::pow(t, power) * std::exp(-t); }
};

// The same integrand for p = 0, where t^0 is exactly 1: the same values without the power.
struct ExpIntegrand {
  double operator()(double t) const { return std::exp(-t); }
};

double IntegrateGammaIntegrand(double power, double x0, double x1, std::int64_t steps) {
  if (power == 0) return KruskalWallisTest::Integrate(ExpIntegrand{}, x0, x1, steps);
  return KruskalWallisTest::Integrate(GammaIntegrand{power}, x0, x1, steps);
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
  H = s * 12 / (n * (n + 1)) - 3 * (n + 1);
  const double a = (static_cast<double>(counts.size()) - 1) / 2;
  Percent = ImcompleteGamma(a, H / 2) / Gamma(a) * 100;
  return true;
}

double KruskalWallisTest::ChiSquareCum(double k, double x) { return ImcompleteGamma(k / 2, x / 2) / Gamma(k / 2); }

double KruskalWallisTest::ImcompleteGamma(double a, double x) {
  return IntegrateGammaIntegrand(a - 1, 1e-7, x, 10000000);
}

double KruskalWallisTest::Gamma(double x) {
  if (x == 0.5) return 1.7724538509055159;
  if (!(x > 0)) return std::numeric_limits<double>::quiet_NaN();
  const double whole = std::floor(x);
  const double f = x - whole;
  const auto n = static_cast<std::int64_t>(whole);
  if (f != 0) {
    // Γ(f) by integration (lower bound 1e-6 in single precision), then Γ(x) = Γ(f) × f × … × (x − 1).
    double g = IntegrateGammaIntegrand(f - 1, static_cast<double>(1e-6f), 20, 1000000);
    for (std::int64_t i = 0; i < n; ++i) g *= f + static_cast<double>(i);
    return g;
  }
  double g = 1;
  for (std::int64_t i = 1; i < n; ++i) g *= static_cast<double>(i);
  return g;
}

}  // namespace Tessel
