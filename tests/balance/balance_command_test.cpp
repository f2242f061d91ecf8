// The balance command on a tiny run, and the refusals of bad profile and seed values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "tests/balance/bot_session.h"

namespace {

namespace fs = std::filesystem;

// Runs the parser on args with a program name put in front, as in a real argv. What it prints to
// std::cerr lands in a local buffer and is copied to err; the old buffer must be put back before
// the local stream is destroyed, or std::cerr would be left pointing at it.
app::ParseResult Parse(std::vector<std::string> args, std::string* err = nullptr) {
  args.insert(args.begin(), "tidefire");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  std::ostringstream captured;
  std::streambuf* old = std::cerr.rdbuf(captured.rdbuf());
  app::ParseResult r = app::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  std::cerr.rdbuf(old);
  if (err) *err = captured.str();
  return r;
}

// Checks that a rate is a number from 0 to 1 and returns it. Anything but a number becomes -1, so
// it fails the range check as well instead of throwing from get.
double Fraction(const nlohmann::json& v) {
  EXPECT_TRUE(v.is_number()) << v;
  const double x = v.is_number() ? v.get<double>() : -1;
  EXPECT_GE(x, 0.0);
  EXPECT_LE(x, 1.0);
  return x;
}

// Plays one seed of one level through the command line parser and returns the report. Each call
// writes to the same paths under dir, so a later call replaces the earlier report. A refused parse
// gives a null value, since ASSERT macros cannot be used in a function with a result.
nlohmann::json RunTiny(const fs::path& dir, int threads) {
  const fs::path report = dir / "report.json", plot = dir / "plot.png";
  app::ParseResult parsed = Parse({"--data-dir", (dir / "data").string(), "--seed", "3", "balance", "--seeds", "1",
                                   "--level-set", "Ketch83", "--levels", "1", "--threads", std::to_string(threads),
                                   "--report", report.string(), "--plot", plot.string()});
  EXPECT_FALSE(parsed.done);
  EXPECT_TRUE(parsed.run);
  if (parsed.done || !parsed.run) return {};
  EXPECT_EQ(parsed.run(parsed.options), 0);
  std::ifstream png(plot, std::ios::binary);
  char signature[8] = {};
  png.read(signature, 8);
  // The array has no terminating zero once filled, so both strings are given their length of 8. A
  // missing plot leaves zeros and fails here.
  EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  return nlohmann::json::parse(std::ifstream(report));
}

TEST(BalanceCommand, ATinyRunWritesTheReportAndThePlotAndThreadsDoNotChangeIt) {
  const fs::path dir = balance_test::PrivateDir("run");
  fs::remove_all(dir);
  fs::create_directories(dir);
  nlohmann::json j = RunTiny(dir, 1);
  ASSERT_TRUE(j["levels"].is_array());
  ASSERT_EQ(j["levels"].size(), 1u);
  const nlohmann::json& level = j["levels"][0];
  EXPECT_EQ(level["file"], "Ketch83/level_01.json");
  for (const char* profile : {"novice", "average", "expert"}) {
    SCOPED_TRACE(profile);
    const double cleared = Fraction(level["clear_rate"][profile]);
    const nlohmann::json& median = level["median_clear_s"][profile];
    // A median exists exactly when something was cleared, and lies within the time limit.
    EXPECT_EQ(median.is_null(), cleared == 0.0) << median;
    if (!median.is_null()) {
      EXPECT_GT(median.get<double>(), 0.0);
      EXPECT_LE(median.get<double>(), j["limit_s"].get<double>());
    }
    EXPECT_TRUE(level["shots"][profile].is_number());
    EXPECT_GE(level["shots"][profile].get<double>(), 0.0);
  }
  const double idleCleared = Fraction(level["idle_clear_rate"]), idleFailed = Fraction(level["idle_fail_rate"]);
  EXPECT_LE(idleCleared + idleFailed, 1.0);
  EXPECT_EQ(j["seeds"], 1);

  // The four attempts played side by side give the same report as one after another.
  nlohmann::json parallel = RunTiny(dir, 3);
  // The time taken differs from run to run; all the rest must match exactly.
  j.erase("wall_seconds");
  parallel.erase("wall_seconds");
  EXPECT_EQ(parallel, j);
  fs::remove_all(dir);
}

struct Refusal {
  const char* name;
  std::vector<std::string> args;
  const char* option;  // the option the one-line message names
};

// The test library finds this by its argument type and prints the case name instead of the raw
// bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class UsageErrors : public ::testing::TestWithParam<Refusal> {};

TEST_P(UsageErrors, AreRefusedWithOneLineNamingTheOptionAndStatus2) {
  std::string err;
  const app::ParseResult r = Parse(GetParam().args, &err);
  EXPECT_TRUE(r.done);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(err.find(GetParam().option), std::string::npos) << err;
  // Must come before the newline check, which wants the first newline to be the last character.
  // With size 0, size - 1 wraps round to npos, which is also what find returns, so an empty
  // message would pass.
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err.find('\n'), err.size() - 1) << "more than one line:\n" << err;
}

INSTANTIATE_TEST_SUITE_P(
    Options, UsageErrors,
    ::testing::Values(Refusal{"unknownProfile", {"--autoplay", "--profile", "pro"}, "--profile"},
                      Refusal{"emptyProfile", {"--autoplay", "--profile", ""}, "--profile"},
                      Refusal{"profileWithoutAutoplay", {"--profile", "novice"}, "--profile"},
                      Refusal{"zeroSeeds", {"balance", "--seeds", "0"}, "--seeds"},
                      Refusal{"negativeSeeds", {"balance", "--seeds", "-2"}, "--seeds"},
                      Refusal{"wordSeeds", {"balance", "--seeds", "five"}, "--seeds"},
                      Refusal{"fractionSeeds", {"balance", "--seeds", "2.5"}, "--seeds"}),
    [](const auto& p) { return std::string(p.param.name); });

// The same options with good values are taken: the refusals above are for the values.
TEST(UsageErrors, GoodValuesAreTaken) {
  for (const char* profile : {"novice", "average", "expert"}) {
    // --autoplay has to be there, since a good profile without it is refused too.
    const app::ParseResult r = Parse({"--autoplay", "--profile", profile});
    EXPECT_FALSE(r.done) << profile;
    EXPECT_EQ(r.options.profile, profile);
  }
  const app::ParseResult r = Parse({"balance", "--seeds", "2"});
  EXPECT_FALSE(r.done);
  EXPECT_TRUE(r.run);
}

}  // namespace
