// End to end: short seeded genetic runs write their files in the sandbox's format, improve on their
// first generation, and repeat byte for byte whatever the number of threads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/common/read_file.h"
#include "engine/core/log.h"
#include "game/drone/lab/data_saver.h"
#include "game/drone/lab/genetic_run.h"

namespace drone {
namespace {

namespace fs = std::filesystem;

using test_files::ReadAll;
using test_files::Files;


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
    // One folder per test and process: tests run side by side.
    dir_ = fs::path(::testing::TempDir()) /
           ("genetic_run_test_" + std::to_string(::getpid()) + "_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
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
  for (auto& [name, text] : fa) {
    ASSERT_TRUE(fb.count(name)) << name;
    if (name == "summary.json")
      EXPECT_EQ(WithoutThreadsAndWall(text), WithoutThreadsAndWall(fb[name]));
    else
      EXPECT_EQ(text, fb[name]) << name;
  }
  EXPECT_NE(fa["summary.json"].find("\"threads\": 1,"), std::string::npos);
  // Both ways a life ends in a report happen in this run: outliving the 4 s lifetime, and being told
  // to report early as one of the last three.
  std::istringstream life(fa["geneticData.csv"]);
  std::string line;
  std::getline(life, line);
  int full = 0, told = 0;
  while (std::getline(life, line)) (std::stof(line) > 4 ? full : told) += 1;
  EXPECT_GT(full, 0);
  EXPECT_GT(told, 0);
  EXPECT_NE(fb["summary.json"].find("\"threads\": 4,"), std::string::npos);
}

// A run from the template genome (jittered) keeps every generation at the first lifetime, so that
// their fitness compares: more of each generation lives its life out, and the best does better than
// the first generation's best. Its files are the sandbox's table files.
TEST_F(GeneticRun, ImprovesOnItsFirstGenerationAndWritesItsFiles) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  geneticRunSettings s = Short(dir_, 4);
  s.seed = 2;
  s.generations = 5;
  s.firstLifetime = 16;
  s.genes.fixedValues = true;
  geneticRun run(s);
  const geneticRunResult r = run.run();
  engine::Log::SetConsoleLevel(engine::LogLevel::Info);
  ASSERT_EQ(r.generations.size(), 5u);
  float later = -1;
  for (std::size_t k = 1; k < r.generations.size(); ++k) later = std::max(later, r.generations[k].best);
  EXPECT_GT(later, r.generations[0].best + 0.005f);
  EXPECT_GT(r.generations.back().reports, r.generations.front().reports);
  EXPECT_FLOAT_EQ(r.bestFitness, later);

  // The life record: one row (age, fitness) per full life, ages just past the lifetime or, for
  // those told to report, below it.
  std::ifstream life(dir_ / "geneticData.csv");
  std::string line;
  std::getline(life, line);
  EXPECT_EQ(line, "lifetime, fitness, ");
  int rows = 0;
  const std::regex number("-?[0-9]+(\\.[0-9]+)?(E[-+][0-9]+)?");
  const std::regex row("(" "-?[0-9.E+-]+" "), (" "-?[0-9.E+-]+" "), ");
  while (std::getline(life, line)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, row)) << line;
    EXPECT_TRUE(std::regex_match(m[1].str(), number)) << line;
    EXPECT_LE(std::stof(m[1].str()), 16.03f);
    ++rows;
  }
  int reports = 0;
  for (const auto& g : r.generations) reports += g.reports;
  EXPECT_EQ(rows, reports);

  // Five elites a generation, each in its own statistics file: the fitness, then the genome.
  int stats = 0;
  for (const auto& e : fs::directory_iterator(dir_ / "genetic")) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex("Stat[0-9]+\\.gen [1-5]\\.fit #0\\.[0-9]+#\\.csv"))) << name;
    const std::string text = ReadAll(e.path());
    EXPECT_TRUE(text.starts_with("fitness, Attr2, Attr3, ")) << name;
    EXPECT_NE(text.find("Attr24, , \n"), std::string::npos) << name;
    const std::string fitness = name.substr(name.find('#') + 1, name.rfind('#') - name.find('#') - 1);
    EXPECT_NE(text.find("\n" + fitness + ", "), std::string::npos) << "the file's first value is its fitness";
    ++stats;
  }
  EXPECT_EQ(stats, 25);

  // The best genome, with change ranges, can seed another run or be flown.
  const auto best = dataReader::readFile(ResultsFolder(dir_.string()), "BestGains");
  ASSERT_TRUE(best.has_value());
  ASSERT_EQ((*best)[0].size(), r.bestGains.size());
  for (std::size_t k = 0; k < r.bestGains.size(); ++k)  // written with seven significant digits
    EXPECT_NEAR((*best)[0][k], r.bestGains[k], 1e-6f * std::max(1.0f, std::fabs(r.bestGains[k]))) << k;
  const std::string summary = ReadAll(dir_ / "summary.json");
  for (const char* member : {"\"seed\": 2,", "\"threads\": 4,", "\"best_fitness\": [", "\"best_gains\": [",
                             "\"wall_seconds\": ", "\"sim_seconds\": "})
    EXPECT_NE(summary.find(member), std::string::npos) << member;
}

}  // namespace
}  // namespace drone
