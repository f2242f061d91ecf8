#pragma once
// Ranks raw samples of several groups together for the rank test: every sample gets its rank among
// all samples (1 for the smallest), tied samples share the mean of the ranks they span, and each
// group's ranks are summed. Also the tie correction of H that the rank test itself leaves out.
#include <cstdint>
#include <vector>

namespace Tessel {

struct RankedGroups {
  std::vector<double> rankSums;       // per group, same order as the input
  std::vector<std::int64_t> counts;   // per group
  // 1 − Σ (t³ − t) / (N³ − N) over every run of t tied samples: 1 without ties, 0 when every
  // sample is equal (or N < 2).
  double tieCorrection = 1;
  bool hasTies = false;
};

// Samples must be finite numbers (the caller checks); empty groups give count 0 and rank sum 0.
RankedGroups RankGroups(const std::vector<std::vector<double>>& groups);

}  // namespace Tessel
