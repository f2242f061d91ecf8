// drone explore and drone tune twiddle as a user runs them: their reports, maps, result files and
// plots, and the clear refusal of a bad maze name or gains file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/common/read_file.h"
#include "app/command_line.h"
#include "engine/core/log.h"

namespace app {
namespace {

namespace fs = std::filesystem;

using test_files::ReadAll;

// Runs the explore and twiddle commands inside the test process and checks their exit codes,
// messages and files. A test passes the arguments as a user would type them; the program name is
// put in front, the line is parsed, and the command runs only if parsing left one to run. The exit
// code comes back with the captured stderr in err. The fixture gives each test a folder of its own
// for data, reports and results, and removes it afterwards. Stdout is not captured here, so a test
// that wants it read or kept quiet must open a capture around the call and close it again.
int Tidefire(std::vector<std::string> args, std::string* err = nullptr) {
  args.insert(args.begin(), "tidefire");
  std::vector<const char*> argv;
  // The pointers refer to the strings held in args, which therefore has to stay unchanged until
  // the command returns.
  for (const auto& a : args) argv.push_back(a.c_str());
  ::testing::internal::CaptureStderr();
  const ParseResult parsed = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  int code = parsed.exitCode;
  if (!parsed.done && parsed.run) code = parsed.run(parsed.options);
  const std::string text = ::testing::internal::GetCapturedStderr();
  if (err) *err = text;
  // Undoes a --log-level given to this command, since the level would otherwise stay in force for
  // later calls.
  engine::Log::SetConsoleLevel(engine::LogLevel::Info);
  return code;
}

class ExploreTwiddleCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // Test name and process id make the folder unique among tests running at the same time.
    dir_ = fs::path(::testing::TempDir()) /
           ("tidefire_cmd_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Data() const { return (dir_ / "data").string(); }
  fs::path dir_;
};

TEST_F(ExploreTwiddleCommands, ExploreWritesItsReportAndMap) {
  // The map path has no extension: the command adds .png and .svg itself, as the last two checks
  // show.
  const fs::path report = dir_ / "explore.json", map = dir_ / "map";
  ::testing::internal::CaptureStdout();
  // The code is kept in a variable so that the stdout capture is closed before ASSERT_EQ can leave
  // the test. A capture left open would upset the next test that starts one.
  const int code = Tidefire({"--headless", "--data-dir", Data(), "--log-level", "warning", "--seed", "2", "drone",
                             "explore", "--report", report.string(), "--map", map.string()});
  ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(code, 0);
  const auto j = nlohmann::json::parse(ReadAll(report));
  // No --maze was given, so this is also the name of the default maze.
  EXPECT_EQ(j["maze"], "loop_and_dead_ends");
  EXPECT_TRUE(j["finished"].get<bool>());
  EXPECT_GE(j["explored_fraction"].get<double>(), 0.9);
  EXPECT_EQ(j["wall_contacts"].get<int>(), 0);
  EXPECT_GT(j["sim_seconds"].get<double>(), 5);
  EXPECT_TRUE(j.contains("wall_seconds"));
  EXPECT_GT(j["nodes"].get<int>(), 10);
  // The size limit rules out an empty or barely started image, which an existence check would let
  // through.
  EXPECT_GT(fs::file_size(dir_ / "map.png"), 1000u);
  EXPECT_NE(ReadAll(dir_ / "map.svg").find("<svg"), std::string::npos);
}

TEST_F(ExploreTwiddleCommands, AnUnknownMazeIsRefusedNamingTheKnownOnes) {
  std::string err;
  EXPECT_EQ(Tidefire({"--headless", "--data-dir", Data(), "drone", "explore", "--maze", "atlantis"}, &err), 1);
  // The message has to name the file looked for and list the mazes that do exist, so the user can
  // correct the name.
  EXPECT_NE(err.find("mazes/atlantis.json: no maze named \"atlantis\" (known: loop_and_dead_ends, winding)"),
            std::string::npos)
      << err;
}

TEST_F(ExploreTwiddleCommands, AShortTwiddleRunWritesItsFilesAndPlot) {
  const fs::path results = dir_ / "results";
  ::testing::internal::CaptureStdout();
  const int code = Tidefire({"--headless", "--data-dir", Data(), "--seed", "4", "drone", "tune", "twiddle",
                             "--experiments", "3", "--threads", "2", "--results-dir", results.string()});
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(code, 0);
  // Progress goes to stdout, and its last step must match the number of experiments asked for.
  EXPECT_NE(out.find("experiment 3 of 3"), std::string::npos) << out;
  const auto j = nlohmann::json::parse(ReadAll(results / "summary.json"));
  EXPECT_EQ(j["tuner"], "twiddle");
  EXPECT_EQ(j["seed"], 4);
  EXPECT_EQ(j["threads"], 2);
  // The trend holds one entry for each experiment, so three here.
  EXPECT_EQ(j["best_fitness"].size(), 3u);
  EXPECT_EQ(j["best_gains"].size(), 24u);
  for (const char* f : {"TwiddleTrend.csv", "BestGains.csv", "twiddle_trend.png", "twiddle_trend.svg"})
    EXPECT_TRUE(fs::exists(results / f)) << f;
  // The best record is input for a further run.
  fs::path again = dir_ / "again";
  ::testing::internal::CaptureStdout();
  // With a single experiment there is no trial that could improve on the loaded record, so the
  // gains reported must be the ones read in.
  EXPECT_EQ(Tidefire({"--headless", "--data-dir", Data(), "--seed", "4", "drone", "tune", "twiddle", "--experiments",
                      "1", "--results-dir", again.string(), "--gains-from", (results / "BestGains.csv").string()}),
            0);
  ::testing::internal::GetCapturedStdout();
  const auto k = nlohmann::json::parse(ReadAll(again / "summary.json"));
  // The comparison is exact, so a record has to come through BestGains.csv and back without its
  // reported values changing.
  EXPECT_EQ(k["best_gains"], j["best_gains"]) << "the one experiment flown is the loaded record's baseline";
}

TEST_F(ExploreTwiddleCommands, ABadGainsFileStopsTheRunBeforeAnythingIsWritten) {
  const fs::path bad = dir_ / "bad.csv", results = dir_ / "results";
  std::ofstream(bad) << "Attr1, Attr2, \n1, 2, \n";  // one data row only
  std::string err;
  EXPECT_EQ(Tidefire({"--headless", "--data-dir", Data(), "drone", "tune", "twiddle", "--results-dir", results.string(),
                      "--gains-from", bad.string()},
                     &err),
            1);
  // The whole path is expected in the message, not just the file name.
  EXPECT_NE(err.find(bad.string()), std::string::npos) << err;
  // A missing summary shows that the gains were rejected before any result was saved.
  EXPECT_FALSE(fs::exists(results / "summary.json"));
}

}  // namespace
}  // namespace app
