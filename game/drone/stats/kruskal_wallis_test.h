#pragma once
// Kruskal–Wallis rank test: the H statistic of several groups from their rank sums and sizes, and
// the chi-square cumulative probability of H in percent, by plain numerical integration.
//
// The integration is deliberately simple and slow (ten million trapezoids per incomplete gamma):
// a request is a one-off computation, never something for every frame. The trapezoid terms are
// summed strictly in order in double precision, so results are reproducible to the last bit.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace Tessel {

class KruskalWallisTest : public engine::ComponentBase<KruskalWallisTest> {
 public:
  // Sum of the ranks of each group, ranks taken over all observations together.
  std::vector<double> rankSums;
  // Size of each group, same order.
  std::vector<std::int64_t> counts;
  // Results of the last successful CalcH.
  double H = 0;
  double Percent = 0;

  // Why the inputs cannot be tested, or empty when they can: at least two groups, as many rank sums
  // as counts, every group non-empty, rank sums finite and adding up to N (N + 1) / 2 as ranks 1..N
  // (averaged ties included) always do.
  std::string Validate() const;

  // Computes H (no correction for ties) and Percent = 100 × P(χ² with k − 1 degrees of freedom ≤ H).
  // Invalid inputs are logged as an error and leave H and Percent untouched; returns false then.
  bool CalcH();

  // The chi-square distribution function with k degrees of freedom at x.
  static double ChiSquareCum(double k, double x);
  // The lower incomplete gamma function, integrated from 1e-7 to x with ten million steps.
  static double ImcompleteGamma(double a, double x);
  // The gamma function for positive x: exact at 0.5 and at whole numbers, otherwise the integral of
  // the fractional part times the rising product. Not a number for x ≤ 0.
  static double Gamma(double x);

  // Composite trapezoid rule with N equal steps: with h = (x1 − x0) / N and
  // f_j = func(x0 + (x1 − x0) × j / N), the sum over j = 1 … N of h × (f_{j−1} + f_j) / 2, added in
  // that order. The integrand is evaluated in blocks ahead of the running sum, which changes no bit.
  template <class F>
  static double Integrate(F&& func, double x0, double x1, std::int64_t N) {
    if (N <= 0) return 0;
    const double span = x1 - x0;
    const double n = static_cast<double>(N);
    const double h = span / n;
    constexpr std::int64_t kBlock = 512;
    double f[kBlock];
    double previous = func(x0 + span * 0.0 / n);
    double sum = 0;
    for (std::int64_t j0 = 1; j0 <= N; j0 += kBlock) {
      const int m = static_cast<int>(std::min(kBlock, N - j0 + 1));
      for (int i = 0; i < m; ++i) f[i] = func(x0 + span * static_cast<double>(j0 + i) / n);
      for (int i = 0; i < m; ++i) {
        sum += h * (previous + f[i]) / 2;
        previous = f[i];
      }
    }
    return sum;
  }
};

}  // namespace Tessel
