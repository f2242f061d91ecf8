// `tidefire stats kruskal --ranks R1,R2,... --counts n1,n2,...`: the Kruskal–Wallis H statistic of
// several groups and the chi-square probability of H in percent.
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

namespace app::commands {

namespace {

constexpr int kBadInput = 2;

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
  while (true) {
    size_t comma = text.find(',', start);
    std::string_view item = Trim(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    T value{};
    const char* end = item.data() + item.size();
    auto [ptr, ec] = std::from_chars(item.data(), end, value);
    if (item.empty()) {
      error = fmt::format("--{} has an empty item in \"{}\"", what, text);
      return std::nullopt;
    }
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

int RunKruskal(const std::string& ranks, const std::string& counts) {
  auto fail = [](const std::string& message) {
    std::cerr << "tidefire stats kruskal: " << message << "\n";
    return kBadInput;
  };
  if (ranks.empty() && counts.empty()) return fail("give --ranks R1,R2,... and --counts n1,n2,...");
  std::string error;
  auto rankSums = ParseList<double>(ranks, "ranks", error);
  if (!rankSums) return fail(error);
  auto sizes = ParseList<std::int64_t>(counts, "counts", error);
  if (!sizes) return fail(error);

  Tessel::KruskalWallisTest test;
  test.rankSums = std::move(*rankSums);
  test.counts = std::move(*sizes);
  if (std::string problem = test.Validate(); !problem.empty()) return fail(problem);
  test.CalcH();
  std::cout << fmt::format("H: {:.6g}\nPercent: {:.4f}\n", test.H, test.Percent);
  return 0;
}

}  // namespace

void AddStatsCommand(CLI::App& cli, SubcommandRun& run) {
  auto* stats = cli.add_subcommand("stats", "Statistics tools");
  stats->require_subcommand(0, 1);
  stats->parse_complete_callback([stats, &run] {
    if (stats->get_subcommands().empty()) {
      run = [](const Options&) {
        std::cerr << "tidefire stats: choose a test: kruskal\n";
        return kBadInput;
      };
    }
  });

  auto* kruskal = stats->add_subcommand(
      "kruskal", "Kruskal-Wallis H of several groups from their rank sums and sizes, with P(chi-square <= H) in percent");
  // Kept as text and checked here, so that every bad input gets the same clear message and exit code.
  auto ranks = std::make_shared<std::string>();
  auto counts = std::make_shared<std::string>();
  kruskal->add_option("--ranks", *ranks, "Rank sum of each group, ranks taken over all observations: R1,R2,...");
  kruskal->add_option("--counts", *counts, "Size of each group, same order: n1,n2,...");
  kruskal->parse_complete_callback([ranks, counts, &run] {
    run = [ranks, counts](const Options&) { return RunKruskal(*ranks, *counts); };
  });
}

}  // namespace app::commands
