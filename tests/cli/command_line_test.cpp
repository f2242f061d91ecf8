// The command line through the real program: what a user sees for bad and for good command lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/cli/run_program.h"

namespace {

namespace fs = std::filesystem;
using cli_test::FreshDir;
using cli_test::LineCount;
using cli_test::RunArgs;
using cli_test::RunProgram;

struct BadLine {
  std::vector<std::string> args;        // "DATA" stands for a data folder of the case's own
  std::vector<std::string> fragments;   // what the one line on stderr must contain
};

std::vector<std::string> WithData(std::vector<std::string> args, const std::string& data) {
  for (std::string& a : args)
    if (a == "DATA") a = data;
  return args;
}

// Each is answered by one line naming the option, the value and what is allowed, status 2, and
// nothing else happens: the data folder is not even made, save for the level set, which is checked
// against the sets found.
TEST(CommandLine, EveryBadCommandLineIsOneLineWithStatus2) {
  const std::vector<BadLine> cases = {
      {{"drone", "fly", "--headless", "--duration", "-1", "--data-dir", "DATA"}, {"--duration", "'-1'", "above 0"}},
      {{"drone", "fly", "--headless", "--duration", "0", "--data-dir", "DATA"}, {"--duration", "'0'", "above 0"}},
      {{"drone", "fly", "--headless", "--duration", "nan", "--data-dir", "DATA"}, {"--duration", "'nan'", "above 0"}},
      {{"drone", "fly", "--headless", "--duration", "inf", "--data-dir", "DATA"}, {"--duration", "'inf'", "at most"}},
      {{"drone", "fly", "--headless", "--duration", "2e9", "--data-dir", "DATA"},
       {"--duration", "'2e9'", "at most 1000000000"}},
      {{"drone", "fly", "--headless", "--route", "loop", "--data-dir", "DATA"}, {"--route", "'loop'", "circuit or point"}},
      {{"--headless", "--seed", "-1", "--data-dir", "DATA"}, {"--seed", "'-1'", "0 to 4294967295"}},
      {{"--headless", "--seed", "4294967296", "--data-dir", "DATA"}, {"--seed", "'4294967296'", "0 to 4294967295"}},
      {{"--headless", "--seed", "x1", "--data-dir", "DATA"}, {"--seed", "'x1'", "whole number"}},
      {{"--headless", "--frames", "0", "--data-dir", "DATA"}, {"--frames", "'0'", "at least 1"}},
      {{"--headless", "--frames", "2.5", "--data-dir", "DATA"}, {"--frames", "'2.5'", "whole number"}},
      {{"--headless", "--log-level", "loud", "--data-dir", "DATA"}, {"--log-level", "'loud'", "debug, info, warning"}},
      {{"--headless", "--report", "r.json", "--data-dir", "DATA"}, {"--report", "r.json", "needs --autoplay"}},
      {{"play", "--headless", "--profile", "novice", "--data-dir", "DATA"}, {"--profile", "novice", "needs --autoplay"}},
      {{"--headless", "--autoplay", "--idle-control", "3", "--data-dir", "DATA"}, {"--idle-control", "3", "needs --report"}},
      {{"--headless", "--autoplay", "--report", "r.json", "--idle-control", "-1", "--data-dir", "DATA"},
       {"--idle-control", "'-1'", "0 to"}},
      {{"--headless", "--soak", "--data-dir", "DATA"}, {"--soak", "needs --autoplay"}},
      {{"--headless", "--autoplay", "--profile", "pro", "--data-dir", "DATA"}, {"--profile", "'pro'", "novice, average or expert"}},
      {{"--headless", "--screenshot", "x.png", "--data-dir", "DATA"}, {"--screenshot", "x.png", "--headless"}},
      {{"--frames", "1", "--screenshot", "x.bmp", "--data-dir", "DATA"}, {"--screenshot", "'x.bmp'", ".png, .jpg or .jpeg"}},
      {{"drone", "fly", "--autoplay", "--data-dir", "DATA"}, {"--autoplay", "option of play", "drone fly"}},
      {{"balance", "--seeds", "0", "--data-dir", "DATA"}, {"--seeds", "'0'", "at least 1"}},
      {{"proto", "--level", "4", "--data-dir", "DATA"}, {"--level", "'4'", "1 to 3"}},
      {{"--headless", "--frames", "1", "--level-set", "default", "--data-dir", "DATA"},
       {"--level-set", "'default'", "Default, Ketch83 or Ketch83_Sort"}},
      {{"balance", "--level-set", "ketch83", "--levels", "1", "--data-dir", "DATA"},
       {"--level-set", "'ketch83'", "Default, Ketch83 or Ketch83_Sort"}},
      {{"--headless", "--no-such-option", "--data-dir", "DATA"}, {"--no-such-option"}},
      {{"--frames", "1", "--window-size", "10x10", "--data-dir", "DATA"}, {"--window-size", "'10x10'", "64 to 16384"}},
  };
  const std::string root = FreshDir("bad-lines");
  int n = 0;
  for (const BadLine& c : cases) {
    const std::string data = root + "/data" + std::to_string(n++);
    const auto args = WithData(c.args, data);
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    const cli_test::ProgramRun run = RunArgs(args);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(LineCount(run.err), 1) << run.err;
    EXPECT_EQ(run.out, "");
    for (const std::string& f : c.fragments) EXPECT_NE(run.err.find(f), std::string::npos) << f << " in " << run.err;
    if (std::find(c.args.begin(), c.args.end(), "--level-set") == c.args.end()) {
      EXPECT_FALSE(fs::exists(data)) << "a refused command line made " << data;
    }
  }
}

struct GoodLine {
  std::vector<std::string> args;
  std::vector<std::string> stdoutHas;
};

// The forms the docs and scripts use keep working, with nothing on stderr: a headless run's console
// shows no more than warnings, and there are none.
TEST(CommandLine, TheFormsInUseKeepWorkingQuietly) {
  const std::vector<GoodLine> cases = {
      {{"--version"}, {"tidefire "}},
      {{"--help"}, {"--headless", "--data-dir", "play", "drone", "Keys:", "Space"}},
      {{"play", "--help"}, {"--autoplay", "--profile", "--levels", "--report", "--idle-control", "--soak", "--level-set", "Keys:"}},
      {{"drone", "fly", "--help"}, {"--route", "--duration", "--report", "Space"}},
      {{"balance", "--help"}, {"--seeds", "--plot"}},
      {{"--headless", "--frames", "5", "--data-dir", "DATA"}, {}},
      {{"--headless", "--frames", "5", "--window-size", "400x1000", "--fullscreen", "--data-dir", "DATA"}, {}},
      {{"play", "--headless", "--frames", "5", "--seed", "3", "--data-dir", "DATA", "--level-set", "Ketch83",
        "--log-level", "off"},
       {}},
      {{"--data-dir", "DATA", "--seed", "2", "--headless", "--level-set", "Default", "play", "--frames", "5"}, {}},
      {{"--data-dir", "DATA", "--headless", "drone", "fly", "--duration", "2"}, {"\"duration_s\": 2.000"}},
      {{"drone", "fly", "--headless", "--route", "point", "--duration", "1.5", "--seed", "1", "--data-dir", "DATA"},
       {"\"route\": \"point\"", "\"duration_s\": 1.500"}},
      {{"stats", "kruskal", "--ranks", "10,11", "--counts", "3,3"}, {"H: ", "Percent: "}},
  };
  const std::string root = FreshDir("good-lines");
  int n = 0;
  for (const GoodLine& c : cases) {
    const auto args = WithData(c.args, root + "/data" + std::to_string(n++));
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    const cli_test::ProgramRun run = RunArgs(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    for (const std::string& f : c.stdoutHas) EXPECT_NE(run.out.find(f), std::string::npos) << f << " in " << run.out;
  }
}

// The report's idle control replays as many of the bot's levels as asked (none at all with 0), and
// --soak closes the run with its figures and the count of error lines logged.
TEST(CommandLine, TheIdleControlIsCappedAndTheSoakFiguresCloseTheRun) {
  const std::string root = FreshDir("idle-control");
  struct Case {
    const char* cap;
    int idleLevels;  // -1: no idle_control in the report
  };
  for (const Case c : {Case{"1", 1}, Case{"0", -1}}) {
    SCOPED_TRACE(std::string("--idle-control ") + c.cap);
    const std::string report = root + "/report" + c.cap + ".json";
    const cli_test::ProgramRun run =
        RunArgs({"--headless", "--autoplay", "--levels", "2", "--seed", "1", "--soak", "--report", report,
                 "--idle-control", c.cap, "--data-dir", root + "/data" + c.cap});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::ifstream in(report);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"levels_started\""), std::string::npos) << text;
    const size_t idle = text.find("\"idle_control\"");
    if (c.idleLevels < 0) {
      EXPECT_EQ(idle, std::string::npos) << text;
      EXPECT_EQ(run.out.find("idle control:"), std::string::npos) << run.out;
    } else {
      ASSERT_NE(idle, std::string::npos) << text;
      EXPECT_NE(text.find("\"levels\": " + std::to_string(c.idleLevels), idle), std::string::npos) << text;
      EXPECT_NE(run.out.find("idle control: level 1 "), std::string::npos) << run.out;
      EXPECT_EQ(run.out.find("idle control: level 2 "), std::string::npos) << run.out;
    }
    EXPECT_NE(run.out.find("soak: no level reached level 100"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("soak_log_errors: 0\n"), std::string::npos) << run.out;
  }
}

// A data folder that cannot hold the log: one line naming the folder and the reason, status 1, and
// what was there is left as it was (the save, and whatever a planted link points at).
TEST(CommandLine, ADataFolderThatCannotHoldTheLogIsOneLineWithStatus1) {
  const std::string root = FreshDir("bad-data");
  auto writeFile = [](const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  };
  auto readFile = [](const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string save = "{\"level\":7}\n";

  struct Case {
    std::string name;
    std::function<void(const fs::path& data)> plant;
    std::string reason;
  };
  const fs::path outside = fs::path(root) / "outside.txt";
  std::vector<Case> cases = {
      {"a file where the folder goes", [&](const fs::path& data) { writeFile(data, save); }, "not a folder"},
      {"a link in place of the log",
       [&](const fs::path& data) {
         writeFile(outside, "not the log\n");
         fs::create_symlink(outside, data / "tidefire.log");
       },
       "symbolic link"},
      {"a folder in place of the log", [&](const fs::path& data) { fs::create_directories(data / "tidefire.log"); },
       "Is a directory"},
  };
  // A folder its owner cannot write to; the superuser writes anyway, so the case needs another user.
  if (::geteuid() != 0)
    cases.push_back({"a read-only folder",
                     [](const fs::path& data) {
                       fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
                     },
                     "Permission denied"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = fs::path(root) / ("data-" + std::to_string(&c - cases.data()));
    const fs::path saveFile = data / "SaveData/UserData/user_data.txt";
    if (c.name != "a file where the folder goes") writeFile(saveFile, save);
    c.plant(data);
    const cli_test::ProgramRun run = RunArgs({"--headless", "--frames", "5", "--data-dir", data.string()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(LineCount(run.err), 1) << run.err;
    EXPECT_NE(run.err.find(data.string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    if (c.name == "a file where the folder goes") {
      EXPECT_EQ(readFile(data), save);
    } else {
      EXPECT_EQ(readFile(saveFile), save);
    }
    if (c.name == "a link in place of the log") {
      EXPECT_EQ(readFile(outside), "not the log\n");
    }
  }
}

// Under any umask the folders the program makes are 0700 and its log 0600.
TEST(CommandLine, FoldersAndLogAreOwnerOnlyWhateverTheUmask) {
  const fs::path root = FreshDir("umask");
  const fs::path data = root / "a" / "b" / "data";
  cli_test::RunSetup setup;
  setup.args = {"--headless", "--frames", "2", "--data-dir", data.string()};
  setup.umask = 0;
  const cli_test::ProgramRun run = RunProgram(setup);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const fs::path& folder : {root / "a", root / "a" / "b", data}) {
    SCOPED_TRACE(folder.string());
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  EXPECT_EQ(fs::status(data / "tidefire.log").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// A flight too long to wait for says how far it has come; on a pipe that is a plain line.
TEST(CommandLine, ALongFlightShowsItsProgress) {
  const std::string data = FreshDir("long-flight");
  const std::string expected = "of 1000000000 simulated s";
  cli_test::RunSetup setup;
  setup.args = {"drone", "fly", "--headless", "--duration", "1e9", "--data-dir", data};
  setup.limitS = 60;
  setup.stopWhen = [](const std::string& err) { return err.find('\n') != std::string::npos; };
  const cli_test::ProgramRun run = RunProgram(setup);
  EXPECT_TRUE(run.stopped);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("drone fly: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\r'), std::string::npos) << "a pipe gets plain lines: " << run.err;
}

}  // namespace

namespace {

// A windowed start says at most one line about sound, on any machine: libasound's own reports of
// the devices it did not find go to the log, not to the console.
TEST(CommandLine, AWindowedStartSaysAtMostOneLineAboutSound) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the suite runs under xvfb-run)";
  const std::string data = FreshDir("sound");
  const cli_test::ProgramRun run = RunArgs({"--frames", "5", "--data-dir", data});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("ALSA lib"), std::string::npos) << run.err;
  int soundLines = 0;
  for (size_t at = run.err.find("[Audio]"); at != std::string::npos; at = run.err.find("[Audio]", at + 1)) ++soundLines;
  EXPECT_LE(soundLines, 1) << run.err;
  std::ifstream in(fs::path(data) / "tidefire.log");
  const std::string log(std::istreambuf_iterator<char>(in), {});
  const bool opened = log.find("[Audio] device open") != std::string::npos;
  EXPECT_TRUE(opened || log.find("[Audio] no sound device") != std::string::npos) << log;
  EXPECT_EQ(soundLines, opened ? 0 : 1) << run.err;
}

}  // namespace
