#pragma once
// Kruskal–Wallis rank test: the H statistic of several groups from their rank sums and sizes, and
// the chi-square cumulative probability of H in percent.
//
// The probability comes from the regularised incomplete gamma function, summed as its power series
// below a + 1 and as its continued fraction above: accurate to about 1e-14 everywhere, and cheap.
// `Integrate` is a general composite trapezoid rule for other integrals.
#include <algorithm>
#include <barrier>
#include <cstdint>
#include <latch>
#include <string>
#include <system_error>
#include <thread>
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
  // H is never below 0 (round-off below 0 reads as 0) and H = 0 gives Percent 0.
  // Invalid inputs are logged as an error and leave H and Percent untouched; returns false then.
  bool CalcH();

  // The chi-square distribution function with k > 0 degrees of freedom at x: 0 for x ≤ 0, not a
  // number when k or x is not a number or k ≤ 0.
  static double ChiSquareCum(double k, double x);
  // The lower incomplete gamma function γ(a, x) = Γ(a) × P(a, x) for a > 0 (0 for x ≤ 0).
  static double ImcompleteGamma(double a, double x);
  // The regularised lower incomplete gamma function P(a, x) = γ(a, x) / Γ(a), in [0, 1]: 0 for
  // x ≤ 0, not a number when a ≤ 0 or either argument is not a number.
  static double RegularizedGammaP(double a, double x);
  // The gamma function for positive x, exact to the last bit or two (√π exactly at 0.5, factorials
  // at whole numbers). Not a number for x ≤ 0.
  static double Gamma(double x);

  // Composite trapezoid rule with N equal steps: with h = (x1 − x0) / N and
  // f_j = func(x0 + (x1 − x0) × j / N), the sum over j = 1 … N of h × (f_{j−1} + f_j) / 2, added in
  // that order. For long integrations the f_j of each stretch are evaluated on several threads ahead
  // of the running sum, which changes no bit; `func` must then be safe to call from several threads
  // at once and must not throw.
  template <class F>
  static double Integrate(F&& func, double x0, double x1, std::int64_t N) {
    if (N <= 0) return 0;
    const double span = x1 - x0;
    const double n = static_cast<double>(N);
    const double h = span / n;
    auto point = [&](std::int64_t j) { return x0 + span * static_cast<double>(j) / n; };
    double previous = func(point(0));
    double sum = 0;
    auto serial = [&] {
      double f[kSerialChunk];
      for (std::int64_t first = 1; first <= N; first += kSerialChunk) {
        const int count = static_cast<int>(std::min(kSerialChunk, N + 1 - first));
        for (int i = 0; i < count; ++i) f[i] = func(point(first + i));
        for (int i = 0; i < count; ++i) {
          sum += h * (previous + f[i]) / 2;
          previous = f[i];
        }
      }
      return sum;
    };
    const unsigned workers = IntegrationWorkers(N);
    if (workers <= 1) return serial();

    // Stretch r is evaluated into buffer r % 2, an equal part per thread, while this thread first
    // sums stretch r − 1 from the other buffer; one barrier per stretch. The other threads finish
    // their parts first and wait for this one, never this one for a sleeping thread.
    const std::int64_t stretch = kParallelChunk * workers;
    const std::int64_t stretches = (N + stretch - 1) / stretch;
    std::vector<double> buffers[2] = {std::vector<double>(static_cast<size_t>(stretch)),
                                      std::vector<double>(static_cast<size_t>(stretch))};
    auto evaluate = [&](unsigned w, std::int64_t r) {
      const std::int64_t first = 1 + r * stretch;
      const std::int64_t begin = kParallelChunk * w;
      const std::int64_t end = std::min(begin + kParallelChunk, N + 1 - first);
      std::vector<double>& f = buffers[r % 2];
      for (std::int64_t i = begin; i < end; ++i) f[static_cast<size_t>(i)] = func(point(first + i));
    };
    auto add = [&](std::int64_t r) {
      const std::int64_t count = std::min(stretch, N + 1 - (1 + r * stretch));
      const std::vector<double>& f = buffers[r % 2];
      for (std::int64_t i = 0; i < count; ++i) {
        const double value = f[static_cast<size_t>(i)];
        sum += h * (previous + value) / 2;
        previous = value;
      }
    };
    std::barrier sync(static_cast<std::ptrdiff_t>(workers));
    std::latch started(1);
    bool cancelled = false;  // written before `started` opens, read after
    {
      std::vector<std::jthread> helpers;
      try {
        helpers.reserve(workers - 1);
        for (unsigned w = 1; w < workers; ++w)
          helpers.emplace_back([&, w] {
            started.wait();
            if (cancelled) return;
            for (std::int64_t r = 0; r < stretches; ++r) {
              evaluate(w, r);
              sync.arrive_and_wait();
            }
          });
      } catch (const std::system_error&) {
        // No threads to be had: let the ones made go and integrate on this thread alone.
        cancelled = true;
        started.count_down();
        helpers.clear();
        return serial();
      }
      started.count_down();
      for (std::int64_t r = 0; r < stretches; ++r) {
        if (r > 0) add(r - 1);
        evaluate(0, r);
        sync.arrive_and_wait();
      }
    }
    add(stretches - 1);
    return sum;
  }

 private:
  static constexpr std::int64_t kSerialChunk = 512;
  static constexpr std::int64_t kParallelChunk = 1 << 15;
  // Threads worth using for N steps: one below a quarter million, else as many as this process may
  // run on at once, at most 8.
  static unsigned IntegrationWorkers(std::int64_t N);
};

}  // namespace Tessel
