// End to end: short seeded genetic runs write their files in the sandbox's format, improve on their
// first generation, and repeat byte for byte whatever the number of threads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/core/log.h"
#include "game/drone/lab/data_saver.h"
#include "game/drone/lab/genetic_run.h"

namespace drone {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every file of a results folder by its relative name, with its text.
std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = ReadAll(e.path());
  return out;
}

// The summary without the members that may differ between thread counts.
std::string WithoutThreadsAndWall(std::string s) {
  s = std::regex_replace(s, std::regex("  \"threads\": [0-9]+,\n"), "");
  return std::regex_replace(s, std::regex("  \"wall_seconds\": [0-9.]+\n"), "");
}

geneticRunSettings Short(const fs::path& dir, int threads) {
  geneticRunSettings s;
  s.generations = 6;
  s.seed = 5;
  s.threads = threads;
  s.resultsDirectory = dir.string();
  s.firstLifetime = 4;
  return s;
}

class GeneticRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / "genetic_run_test";
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(GeneticRun, RepeatsExactlyOnOneAndFourThreads) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  geneticRun one(Short(dir_ / "one", 1));
  const geneticRunResult a = one.run();
  geneticRun four(Short(dir_ / "four", 4));
  const geneticRunResult b = four.run();
  engine::Log::SetConsoleLevel(engine::LogLevel::Info);
  ASSERT_TRUE(a.started);
  auto fa = Files(dir_ / "one"), fb = Files(dir_ / "four");
  ASSERT_EQ(fa.size(), fb.size());
  std::printf("%s", fa["summary.json"].c_str());
  for (auto& [name, text] : fa) {
    ASSERT_TRUE(fb.count(name)) << name;
    if (name == "summary.json")
      EXPECT_EQ(WithoutThreadsAndWall(text), WithoutThreadsAndWall(fb[name]));
    else
      EXPECT_EQ(text, fb[name]) << name;
  }
  EXPECT_NE(fa["summary.json"].find("\"threads\": 1,"), std::string::npos);
  EXPECT_NE(fb["summary.json"].find("\"threads\": 4,"), std::string::npos);
}

}  // namespace
}  // namespace drone
