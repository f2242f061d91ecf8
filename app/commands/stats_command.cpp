// `tidefire stats kruskal --ranks R1,R2,... --counts n1,n2,...` or `--group x1,x2,... --group ...`:
// the Kruskal–Wallis H statistic of several groups and the chi-square probability of H in percent,
// from rank sums and sizes or from raw samples that it ranks itself.
#include <charconv>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "app/commands/subcommands.h"
#include "game/drone/stats/kruskal_wallis_test.h"
#include "game/drone/stats/rank_samples.h"

namespace app::commands {

namespace {

constexpr int kBadInput = 2;

// Strips blanks and tabs at both ends. The result is a view into the caller's text, so that text
// must outlive it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Parses a comma-separated list of numbers; on failure says why in `error`.
template <class T>
std::optional<std::vector<T>> ParseList(std::string_view text, std::string_view what, std::string& error) {
  std::vector<T> values;
  if (Trim(text).empty()) {
    error = fmt::format("--{} is empty: give a comma-separated list", what);
    return std::nullopt;
  }
  size_t start = 0;
  // Each round takes the text from `start` to the next comma. For "1,2," the last round begins at
  // text.size(), where substr still returns an empty view, so a trailing comma is reported as an
  // empty item instead of being dropped.
  while (true) {
    size_t comma = text.find(',', start);
    std::string_view item = Trim(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    T value{};
    const char* end = item.data() + item.size();
    auto [ptr, ec] = std::from_chars(item.data(), end, value);
    // from_chars fails on an empty range too; testing for emptiness first gives the more exact
    // message.
    if (item.empty()) {
      error = fmt::format("--{} has an empty item in \"{}\"", what, text);
      return std::nullopt;
    }
    // In a list of whole numbers "3.5" stops at the dot, so ptr != end refuses it. A value outside
    // T's range arrives here through ec and gets the same message.
    if (ec != std::errc() || ptr != end) {
      error = fmt::format("--{}: \"{}\" is not {}", what, item,
                          std::is_integral_v<T> ? "a whole number" : "a number");
      return std::nullopt;
    }
    values.push_back(value);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return values;
}

// Returns the exit code as well as printing, so that a caller can leave with `return Fail(...)`.
int Fail(const std::string& message) {
  std::cerr << "tidefire stats kruskal: " << message << "\n";
  return kBadInput;
}

// The test is taken by non-const reference because CalcH leaves its results in it;
// RunKruskalOnSamples reads H again afterwards for the tie correction.
int PrintTest(Tessel::KruskalWallisTest& test) {
  // An empty string from Validate means there is no problem. It runs before CalcH, so bad input
  // prints no figures.
  if (std::string problem = test.Validate(); !problem.empty()) return Fail(problem);
  test.CalcH();
  std::cout << fmt::format("H: {:.6g}\nPercent: {:.4f}\n", test.H, test.Percent);
  return 0;
}

int RunKruskalOnRanks(const std::string& ranks, const std::string& counts) {
  std::string error;
  // Rank sums are read as doubles because tied samples share a mean rank, which can end in .5;
  // sizes must be whole.
  auto rankSums = ParseList<double>(ranks, "ranks", error);
  if (!rankSums) return Fail(error);
  auto sizes = ParseList<std::int64_t>(counts, "counts", error);
  if (!sizes) return Fail(error);

  Tessel::KruskalWallisTest test;
  test.rankSums = std::move(*rankSums);
  test.counts = std::move(*sizes);
  return PrintTest(test);
}

// Raw samples: ranked together (ties share their mean rank), H without the tie correction as the
// rank test defines it, then, when samples tie, the corrected H and its probability.
int RunKruskalOnSamples(const std::vector<std::string>& groupTexts) {
  std::vector<std::vector<double>> groups;
  for (const std::string& text : groupTexts) {
    std::string error;
    auto samples = ParseList<double>(text, "group", error);
    if (!samples) return Fail(error);
    // ParseList lets "inf" and "nan" through, since from_chars reads them as doubles. NaN has no
    // place in an ordering, so both are refused before ranking.
    for (double v : *samples)
      if (!std::isfinite(v)) return Fail(fmt::format("--group \"{}\" holds {}: samples are finite numbers", text, v));
    groups.push_back(std::move(*samples));
  }
  if (groups.size() < 2) return Fail(fmt::format("{} --group given: the test needs at least two", groups.size()));

  const Tessel::RankedGroups ranked = Tessel::RankGroups(groups);
  Tessel::KruskalWallisTest test;
  test.rankSums = ranked.rankSums;
  test.counts = ranked.counts;
  if (int status = PrintTest(test); status != 0) return status;
  if (!ranked.hasTies) return 0;
  // The correction is the divisor below, so zero would give infinity or NaN. The uncorrected
  // figures are already printed and the input was well formed, so the status stays 0.
  if (ranked.tieCorrection <= 0) {
    std::cout << "Tie-corrected H: undefined (every sample is equal)\n";
    return 0;
  }
  // For example, H 4.8 with a correction of 0.96 becomes 5.0.
  const double corrected = test.H / ranked.tieCorrection;
  // The chi-square distribution has one degree of freedom fewer than there are groups: 2 for three
  // groups. The factor 100 turns the probability into percent.
  const double percent =
      Tessel::KruskalWallisTest::ChiSquareCum(static_cast<double>(groups.size()) - 1, corrected) * 100;
  std::cout << fmt::format("Tie-corrected H: {:.6g}\nTie-corrected Percent: {:.4f}\n", corrected, percent);
  return 0;
}

}  // namespace

void AddStatsCommand(CLI::App& cli, SubcommandRun& run) {
  auto* stats = cli.add_subcommand("stats", "Statistics tools");
  // Zero is allowed so that a bare `stats` gets past the parser and is answered by the callback
  // below with its own message and exit code.
  stats->require_subcommand(0, 1);
  stats->parse_complete_callback([stats, &run] {
    // Without this condition the callback would set the "choose a test" action even when kruskal
    // was chosen.
    if (stats->get_subcommands().empty()) {
      run = [](const Options&) {
        std::cerr << "tidefire stats: choose a test: kruskal\n";
        return kBadInput;
      };
    }
  });

  auto* kruskal = stats->add_subcommand(
      "kruskal",
      "Kruskal-Wallis H of several groups from their rank sums and sizes, or from raw samples, with P(chi-square <= H) "
      "in percent");
  // Kept as text and checked here, so that every bad input gets the same clear message and exit code.
  auto ranks = std::make_shared<std::string>();
  // The options write into these objects during parsing, after this function has returned; the
  // callbacks' shared pointers keep them alive until the command has run.
  auto counts = std::make_shared<std::string>();
  auto groups = std::make_shared<std::vector<std::string>>();
  kruskal->add_option("--ranks", *ranks, "Rank sum of each group, ranks taken over all observations: R1,R2,...");
  kruskal->add_option("--counts", *counts, "Size of each group, same order: n1,n2,...");
  // Each --group takes one argument and repeats accumulate: `--group 1,2 --group 3,4` gives two
  // strings, and ParseList later splits them at the commas.
  kruskal
      ->add_option("--group", *groups,
                   "Raw samples of one group: x1,x2,... (once per group; ranked together, ties share their mean rank)")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  kruskal->parse_complete_callback([ranks, counts, groups, &run] {
    run = [ranks, counts, groups](const Options&) {
      // One of the pair is enough to count as the rank form, so --ranks alone goes on to
      // RunKruskalOnRanks, where ParseList reports that --counts is empty.
      const bool rankForm = !ranks->empty() || !counts->empty();
      if (rankForm && !groups->empty()) return Fail("give either --ranks and --counts, or --group, not both");
      if (!groups->empty()) return RunKruskalOnSamples(*groups);
      if (!rankForm) return Fail("give --ranks R1,R2,... and --counts n1,n2,..., or --group x1,x2,... once per group");
      return RunKruskalOnRanks(*ranks, *counts);
    };
  });
}

}  // namespace app::commands
