// The tuning lab's commands as a user runs them: a short genetic run with its files and plots,
// flying a gains file, and the plot command on good and bad folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/read_file.h"
#include "app/command_line.h"
#include "app/drone_plot.h"
#include "app/tuning_progress.h"
#include "engine/core/log.h"

namespace app {
namespace {

namespace fs = std::filesystem;

using test_files::ReadAll;

// Runs the command line; the exit code, with stderr captured.
int Tidefire(std::vector<std::string> args, std::string* err = nullptr) {
  // The parser is given a complete argument list, so the program name goes in front. The list was
  // passed by value, so the caller's copy is not changed.
  args.insert(args.begin(), "tidefire");
  std::vector<const char*> argv;
  // These pointers borrow the strings' own buffers, so args must not grow or change from here
  // until the command has run.
  for (const auto& a : args) argv.push_back(a.c_str());
  ::testing::internal::CaptureStderr();
  const ParseResult parsed = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  int code = parsed.exitCode;
  // A parse that is already done, or that left no command to run, keeps the parser's own exit
  // code. Otherwise the command's result replaces it.
  if (!parsed.done && parsed.run) code = parsed.run(parsed.options);
  // Ending the capture here, before returning, matters because gtest allows only one stderr
  // capture at a time and the next call starts another.
  const std::string text = ::testing::internal::GetCapturedStderr();
  if (err) *err = text;
  // The console level is set through a static call and outlasts the command, so a run with
  // --log-level warning would otherwise carry its level into the next one.
  engine::Log::SetConsoleLevel(engine::LogLevel::Info);
  return code;
}

class DroneLabCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep test processes running side by side out of
    // each other's folders.
    dir_ = fs::path(::testing::TempDir()) /
           ("drone_lab_" + std::to_string(::getpid()) + "_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Process ids get reused, so a folder left behind by an interrupted run is cleared before the
    // test starts.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Only the path is built here and the folder is not created. It lies inside dir_, so TearDown
  // removes whatever a command puts there.
  std::string Data() const { return (dir_ / "data").string(); }
  fs::path dir_;
};

TEST_F(DroneLabCommands, AShortGeneticRunWritesItsFilesAndPlots) {
  const fs::path results = dir_ / "results";
  // This is an assertion and not an expectation because the checks below read the files of this
  // run.
  ASSERT_EQ(Tidefire({"--headless", "--data-dir", Data(), "--log-level", "warning", "--seed", "3", "drone", "tune",
                 "genetic", "--generations", "2", "--threads", "2", "--results-dir", results.string()}),
            0);
  for (const char* f : {"summary.json", "BestGains.csv", "geneticData.csv", "fitness_trend.png", "fitness_trend.svg"})
    EXPECT_TRUE(fs::exists(results / f)) << f;
  // An empty file would pass the existence check above, so the two plots are also checked for the
  // marks of their formats.
  EXPECT_TRUE(ReadAll(results / "fitness_trend.svg").find("<svg") != std::string::npos);
  // The hex escape ends after 89 because P is not a hex digit, so the string is the first four
  // bytes of a PNG file.
  EXPECT_TRUE(ReadAll(results / "fitness_trend.png").starts_with("\x89PNG"));
  // The run's best genome flies through `drone fly --gains`.
  const fs::path report = dir_ / "fly.json";
  EXPECT_EQ(Tidefire({"--headless", "--data-dir", Data(), "--log-level", "warning", "drone", "fly", "--duration", "2",
                 "--gains", (results / "BestGains.csv").string(), "--report", report.string()}),
            0);
  EXPECT_NE(ReadAll(report).find("\"mean_distance_m\""), std::string::npos);
}

TEST_F(DroneLabCommands, FlyingAGainsFileTracksLikeTheDefaults) {
  const fs::path gains = fs::path(TIDEFIRE_SOURCE_ASSETS) / "drone" / "default_gains.csv";
  const fs::path report = dir_ / "fly.json";
  ASSERT_EQ(Tidefire({"--headless", "--data-dir", Data(), "--seed", "3", "--log-level", "warning", "drone", "fly",
                 "--duration", "30", "--gains", gains.string(), "--report", report.string(), "--record",
                 (dir_ / "record.csv").string()}),
            0);
  const std::string r = ReadAll(report);
  // Reads a number straight from the report's text. The search string is the key plus four
  // characters (two quotes, a colon and a space), hence the +4, and std::stod stops at the first
  // character after the number. An absent key gives -1.
  const auto value = [&](const std::string& key) {
    const size_t at = r.find("\"" + key + "\": ");
    return at == std::string::npos ? -1.0 : std::stod(r.substr(at + key.size() + 4));
  };
  EXPECT_LT(value("mean_distance_m"), 1.5);
  EXPECT_GT(value("min_height_m"), 3);
  // The flight record: a header and a row for each of the 1800 frames.
  const std::string record = ReadAll(dir_ / "record.csv");
  EXPECT_TRUE(record.starts_with("time, x, y, z, "));
  // Counting newlines means the last row must end with one too: 1 header + 30 s × 60 frames =
  // 1801.
  EXPECT_EQ(std::count(record.begin(), record.end(), '\n'), 1801);
}

TEST_F(DroneLabCommands, BadGainsFilesStopWithTheirReason) {
  // Pairs the text of a gains file with a part of the message it must produce.
  struct Case {
    const char* text;
    const char* reason;
  };
  // The first text has one data row where two are needed, and the second has both rows but too few
  // numbers. The third is just as short, yet the message expected is the one about the unreadable
  // x.
  const Case cases[] = {{"a, \n0.61, \n", "needs a header line and two data rows"},
                        {"a, b, \n1, 2, \n3, 4, \n", "its first data row holds 2 numbers, a gains record 24"},
                        {"a, b, \n1, x, \n3, 4, \n", "is not a number"}};
  for (const Case& c : cases) {
    const fs::path file = dir_ / "gains.csv";
    // The temporary stream truncates the file left by the previous case, and it closes at the end
    // of the statement, so the text is on disk before the command reads it.
    std::ofstream(file) << c.text;
    std::string err;
    EXPECT_EQ(Tidefire({"--headless", "--data-dir", Data(), "drone", "fly", "--duration", "1", "--gains", file.string()},
                  &err),
              1);
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_NE(err.find("gains.csv"), std::string::npos) << err;
  }
}

TEST_F(DroneLabCommands, AnUnwritableResultsFolderStopsTheRunAtOnce) {
  // A plain file stands where the path needs a folder, so creating "file/sub" fails whatever
  // rights the user running the test has.
  std::ofstream(dir_ / "file") << "not a folder";
  std::string err;
  EXPECT_EQ(Tidefire({"--headless", "--data-dir", Data(), "drone", "tune", "genetic", "--results-dir",
                      (dir_ / "file" / "sub").string()},
                     &err),
            1);
  EXPECT_NE(err.find("cannot write the results to"), std::string::npos) << err;
}

TEST_F(DroneLabCommands, PlotNeedsResults) {
  std::string err;
  // The folder exists but is still empty, which must give a different message from the missing
  // folder below. Each call overwrites err, so a check sees only the latest run's text.
  EXPECT_EQ(Tidefire({"drone", "plot", dir_.string()}, &err), 1);
  EXPECT_NE(err.find("holds no tuning results to plot"), std::string::npos) << err;
  EXPECT_EQ(Tidefire({"drone", "plot", (dir_ / "nowhere").string()}, &err), 1);
  EXPECT_NE(err.find("no such folder"), std::string::npos) << err;
  // The text breaks off inside the array, so the summary is found but cannot be parsed.
  std::ofstream(dir_ / "summary.json") << "{\"tuner\": \"genetic\", \"best_fitness\": [0.5, ";
  EXPECT_EQ(Tidefire({"drone", "plot", dir_.string()}, &err), 1);
  EXPECT_NE(err.find("not JSON"), std::string::npos) << err;
  // Gaps (generations nobody finished) are allowed.
  std::ofstream(dir_ / "summary.json", std::ios::trunc)
      << "{\"tuner\": \"genetic\", \"best_fitness\": [null, 0.51, 0.52], \"median_fitness\": [null, 0.5, 0.5], "
         "\"worst_fitness\": [null, 0.4, 0.45]}";
  EXPECT_EQ(Tidefire({"drone", "plot", dir_.string()}), 0);
  EXPECT_TRUE(fs::exists(dir_ / "fitness_trend.png"));
}

TEST(TuningProgressLine, NamesStepBestAndTimes) {
  // The times are rounded for display: 12.34 s elapsed shows one decimal, 12.3, and 80.2 s left
  // shows none, 80.
  EXPECT_EQ(TuningProgress::Line("generation", 7, 50, 0.5123, 12.34, 80.2),
            "generation 7 of 50, best fitness 0.5123, 12.3 s elapsed, about 80 s left");
  // Not-a-number stands for no fitness so far, and a negative estimate of the time left is shown
  // as 0.
  EXPECT_EQ(TuningProgress::Line("experiment", 1, 20, NAN, 0.5, -3),
            "experiment 1 of 20, best fitness none yet, 0.5 s elapsed, about 0 s left");
}

}  // namespace
}  // namespace app
