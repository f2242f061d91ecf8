/*
 * Pools the samples of every group into one list tagged with group indices, sorts it by value,
 * then walks it one run of equal values at a time, adding the run's mean rank to the groups its
 * members came from.
 */
#include "game/drone/stats/rank_samples.h"

#include <algorithm>
#include <cstddef>

namespace Tessel {

RankedGroups RankGroups(const std::vector<std::vector<double>>& groups) {
  struct Sample {
    double value;
    std::size_t group;
  };
  std::vector<Sample> all;
  RankedGroups result;
  result.rankSums.assign(groups.size(), 0);
  result.counts.assign(groups.size(), 0);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    result.counts[g] = static_cast<std::int64_t>(groups[g].size());
    for (double v : groups[g]) all.push_back({v, g});
  }
  std::sort(all.begin(), all.end(), [](const Sample& a, const Sample& b) { return a.value < b.value; });

  const double n = static_cast<double>(all.size());
  double tieSum = 0;
  for (std::size_t first = 0; first < all.size();) {
    std::size_t last = first + 1;
    while (last < all.size() && all[last].value == all[first].value) ++last;
    // Samples first .. last − 1 hold ranks first + 1 .. last; each gets their mean.
    const double meanRank = (static_cast<double>(first + 1) + static_cast<double>(last)) / 2;
    for (std::size_t i = first; i < last; ++i) result.rankSums[all[i].group] += meanRank;
    const double t = static_cast<double>(last - first);
    if (t > 1) {
      result.hasTies = true;
      tieSum += t * t * t - t;
    }
    first = last;
  }
  // n³ − n is 0 for n = 0 or 1, so the division is skipped there. Groups {1, 2} and {2, 3} give
  // ranks 1, 2.5, 2.5, 4, rank sums 3.5 and 6.5, tieSum 6 and 1 − 6 / 60 = 0.9.
  result.tieCorrection = n < 2 ? 0 : 1 - tieSum / (n * n * n - n);
  return result;
}

}  // namespace Tessel
