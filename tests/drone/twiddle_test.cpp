// The twiddle tuner's machine against a scripted lab (scores chosen by the test), its individual's
// single report, and whole headless runs: better than the baseline on the default circuit, the result
// files in their documented form, and the same files on one thread and on four.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_stepper.h"
#include "game/drone/flight_scene.h"
#include "game/drone/lab/data_saver.h"
#include "game/drone/twiddle/twiddle_behaviour.h"
#include "game/drone/twiddle/twiddle_manager.h"
#include "game/drone/twiddle/twiddle_run.h"
#include "game/drone/twiddle/twiddle_settings.h"

namespace drone {
namespace {

// Experiments score what `score` says for the gains they fly; every drone dies naturally.
class ScriptedLab : public twiddleLab {
 public:
  int routes = 1;
  std::function<float(const std::vector<float>&)> score = [](const std::vector<float>&) { return 0.5f; };
  std::vector<std::vector<float>> flown;  // the gains of every experiment started
  std::optional<std::vector<std::vector<float>>> file;
  std::vector<std::string> written;

  void startExperiment(const std::vector<float>& p) override {
    flown.push_back(p);
    pending = true;
  }
  int routeTemplates() const override { return routes; }
  std::optional<std::vector<std::vector<float>>> readTable(const std::string&) override { return file; }
  void writeTable(const std::string& name, const std::vector<std::string>&, const std::vector<std::vector<float>>&) override {
    written.push_back(name);
  }
  bool pending = false;
};

// Runs frames until `experiments` experiments have been scored (or the tuner ends).
void Drive(twiddleManager& m, ScriptedLab& lab, size_t experiments, int maxFrames = 10000) {
  for (int f = 0; f < maxFrames && !m.finished; ++f) {
    m.Update();
    if (!lab.pending) continue;
    if (lab.flown.size() > experiments) break;
    lab.pending = false;
    for (int k = 0; k < lab.routes; ++k) m.setExperimentResult(lab.score(lab.flown.back()) / static_cast<float>(lab.routes), true);
  }
}

twiddleManager Manager(ScriptedLab& lab, std::vector<float> p, std::vector<float> dp) {
  twiddleManager m(lab);
  m.myVals = std::move(p);
  m.potencialChanges = std::move(dp);
  m.Start();
  return m;
}

TEST(TwiddleManagerTest, StepsAllZeroEndTuningAtOnce) {
  ScriptedLab lab;
  twiddleManager m = Manager(lab, {1, 2, 3}, {0, 0, 0});
  engine::LogCapture log;
  m.Update();
  m.Update();
  EXPECT_TRUE(m.finished);
  EXPECT_TRUE(lab.flown.empty()) << "not even a baseline";
  EXPECT_EQ(log.lines().size(), 2u);
  EXPECT_TRUE(log.Contains("Experiment finished"));
}

TEST(TwiddleManagerTest, AParameterWithATinyStepIsNeverTouched) {
  ScriptedLab lab;
  twiddleManager m = Manager(lab, {1, 2, 3}, {0.1f, 0.0000005f, 0.1f});
  Drive(m, lab, 30);
  ASSERT_GE(lab.flown.size(), 30u);
  for (const auto& p : lab.flown) EXPECT_EQ(p[1], 2.0f);
  EXPECT_EQ(m.potencialChanges[1], 0.0000005f);
  // Every step too small: tuning ends.
  twiddleManager tiny = Manager(lab, {1, 2}, {0.0000005f, 0.0000005f});
  tiny.Update();
  EXPECT_TRUE(tiny.finished);
}

TEST(TwiddleManagerTest, AKilledDroneCountsAFiftieth) {
  ScriptedLab lab;
  lab.routes = 2;
  twiddleManager m = Manager(lab, {1}, {0.1f});
  m.setExperimentResult(0.6f, true);
  EXPECT_FALSE(m.resObtained);
  m.setExperimentResult(0.5f, false);
  EXPECT_TRUE(m.resObtained);
  EXPECT_FLOAT_EQ(m.tmpFitness, 0.61f);
  ASSERT_EQ(m.trend().size(), 1u);
  EXPECT_FLOAT_EQ(m.trend()[0], 0.61f);
  // The next experiment starts its sum afresh.
  m.setExperimentResult(0.2f, true);
  EXPECT_FLOAT_EQ(m.tmpFitness, 0.2f);
}

TEST(TwiddleManagerTest, ABaselineFollowsOnlyAPassThatEndsInTheSecondTrial) {
  // Higher p scores better for parameter 0 (improved on the first try), parameter 1 scores worse on
  // both sides.
  ScriptedLab lab;
  lab.score = [](const std::vector<float>& p) { return p[0] - std::abs(p[1] - 5); };
  twiddleManager m = Manager(lab, {1, 5}, {0.5f, 0.5f});
  Drive(m, lab, 8);
  ASSERT_GE(lab.flown.size(), 8u);
  const std::vector<std::vector<float>> expected = {
      {1, 5},      // baseline
      {1.5f, 5},   // p0 + dp: better, keep, next parameter without a new baseline
      {1.5f, 5.5f},  // p1 + dp: worse
      {1.5f, 4.5f},  // p1 - dp: worse; restore, the pass ends in the second trial
      {1.5f, 5},   // so a baseline follows
      {2.05f, 5},  // p0 + 1.1 dp
  };
  for (size_t i = 0; i < expected.size(); ++i)
    for (size_t k = 0; k < 2; ++k) EXPECT_FLOAT_EQ(lab.flown[i][k], expected[i][k]) << "experiment " << i << " gain " << k;
  EXPECT_FLOAT_EQ(m.potencialChanges[1], 0.5f * 0.9f * 0.9f) << "shrunk after each of its two failed passes";

  // A pass whose last parameter improves on the first trial goes straight on with parameter 0.
  ScriptedLab up;
  up.score = [](const std::vector<float>& p) { return p[0] + p[1]; };
  twiddleManager n = Manager(up, {1, 1}, {0.5f, 0.5f});
  Drive(n, up, 4);
  ASSERT_GE(up.flown.size(), 4u);
  EXPECT_FLOAT_EQ(up.flown[3][0], 1.5f + 0.55f) << "no baseline after the last parameter improved";
  EXPECT_FLOAT_EQ(up.flown[3][1], 1.5f);
}

TEST(TwiddleManagerTest, ABaselineComesFirstAtStartAndAfterAFileIsLoaded) {
  ScriptedLab lab;
  twiddleManager m = Manager(lab, {1, 1}, {0.5f, 0.5f});
  Drive(m, lab, 3);
  EXPECT_EQ(lab.flown[0], (std::vector<float>{1, 1}));
  lab.file = std::vector<std::vector<float>>{{7, 8, 9}, {1, 1, 1}};
  m.readFile = true;
  engine::LogCapture log;
  lab.pending = false;
  const size_t before = lab.flown.size();
  m.Update();  // the load takes a frame of its own
  EXPECT_TRUE(log.Contains("file readed"));
  EXPECT_EQ(lab.flown.size(), before);
  m.Update();
  ASSERT_EQ(lab.flown.size(), before + 1);
  EXPECT_EQ(lab.flown.back(), (std::vector<float>{7, 8, 9})) << "the loaded record unchanged first";
  // A file that cannot be read leaves p and dp as they were.
  ScriptedLab none;
  twiddleManager k = Manager(none, {1}, {0.5f});
  k.readFile = true;
  engine::LogCapture missing;
  k.Update();
  EXPECT_TRUE(missing.Contains("Check the filename"));
  EXPECT_FALSE(k.readFile);
  EXPECT_EQ(k.myVals, (std::vector<float>{1}));
}

// An individual whose lifetime runs out in the very frame it is killed reports once, as killed.
class Counter : public engine::ComponentBase<Counter, OptimizationManager> {
 public:
  void setExperimentResult(float, bool natural) override {
    ++reports;
    lastNatural = natural;
  }
  int reports = 0;
  bool lastNatural = true;
};

TEST(TwiddleBehaviourTest, KilledAsItsLifetimeRunsOutItReportsOnceAsKilled) {
  engine::EngineOptions o;
  o.seeded = true;
  o.fixedDeltaTime = 0.02f;
  o.simulatedClock = true;
  engine::Engine e(o);
  SetUpFlightWorld(e);
  engine::GameObject* circuit = BuildCircuitTemplate(e.scene(), defaultCircuitMarkers());
  engine::GameObject* tpl = BuildDroneTemplate(e.scene(), Airframe{}, nullptr, nullptr);
  tpl->GetComponent<dronePilot>()->set_enabled(false);
  tpl->AddComponent<twiddleBehaviour>()->set_enabled(false);
  auto* counter = e.scene().CreateGameObject("manager")->AddComponent<Counter>();
  twiddleSettings::timelimit = 0.01f;  // over after the first frame
  engine::GameObject* drone = SpawnDrone(e.scene(), *tpl, {0, 0.5f, 0});  // below 1 m: killed at once
  auto* t = drone->GetComponent<twiddleBehaviour>();
  const std::vector<float> gains(24, 0.1f);
  t->setKeys(gains, *circuit);
  t->father = counter;
  counter->activeDrone(*t);
  engine::AddPhysicsStepper(e.scene());
  for (int f = 0; f < 10; ++f) e.Frame(0.02f);
  EXPECT_EQ(counter->reports, 1);
  EXPECT_FALSE(counter->lastNatural);
  EXPECT_EQ(e.scene().Find("Drone(Clone)"), nullptr) << "the drone left the scene";
}

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A folder of this process's own, so that runs side by side (ctest -j, other checkouts) never share one.
std::filesystem::path Fresh(const std::string& name) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / ("tidefire_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir;
}

TEST(TwiddleRunTest, FromTheDefaultGainsItBeatsItsBaselineOnTheDefaultCircuit) {
  twiddleRunSettings s;
  s.experiments = 20;
  s.seed = 11;
  s.routes = {"circuit"};
  s.resultsDirectory = Fresh("twiddle_default").string();
  twiddleRun run(s);
  const twiddleRunResult r = run.run();
  ASSERT_EQ(r.scores.size(), 20u);
  EXPECT_GT(r.bestFitness.back(), r.scores.front());
  EXPECT_EQ(r.bestGains.size(), 24u);

  // The trend file: the column name, then one score per experiment, each followed by ", ".
  const std::string trend = Slurp(std::filesystem::path(s.resultsDirectory) / "TwiddleTrend.csv");
  std::istringstream lines(trend);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "overallFitness, ");
  int rows = 0;
  while (std::getline(lines, line)) {
    EXPECT_EQ(line, formatNumber(r.scores[static_cast<size_t>(rows)]) + ", ");
    ++rows;
  }
  EXPECT_EQ(rows, 20);
  // The statistics files: one per pass, named by their serial number and the best score then, and
  // readable as the tuner's input (values, steps).
  int stats = 0;
  for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(s.resultsDirectory) / "twiddle")) {
    const std::string name = f.path().filename().string();
    EXPECT_EQ(name.rfind("Stat", 0), 0u) << name;
    EXPECT_NE(name.find(".fit #"), std::string::npos) << name;
    const auto rowsBack = dataReader::readPath(f.path().string());
    ASSERT_TRUE(rowsBack.has_value()) << name;
    EXPECT_EQ((*rowsBack)[0].size(), 24u);
    ++stats;
  }
  EXPECT_GE(stats, 1);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(s.resultsDirectory) / "twiddle" / ("Stat0.fit #" + formatNumber(r.scores.front()) + "#.csv")));
  std::filesystem::remove_all(s.resultsDirectory);
}

TEST(TwiddleRunTest, OneThreadAndFourWriteTheSameFiles) {
  std::vector<std::filesystem::path> dirs;
  std::vector<std::string> summaries;
  for (int threads : {1, 4}) {
    twiddleRunSettings s;
    s.experiments = 6;
    s.seed = 3;
    s.threads = threads;
    s.routes = {"circuit", "sharp", "circuit"};
    s.startingTime = 4;
    s.resultsDirectory = Fresh("twiddle_threads_" + std::to_string(threads)).string();
    dirs.emplace_back(s.resultsDirectory);
    twiddleRun run(s);
    twiddleRunResult r = run.run();
    r.threads = 0;
    r.wallSeconds = 0;
    summaries.push_back(twiddleRun::summaryJson(r));
  }
  EXPECT_EQ(summaries[0], summaries[1]);
  std::vector<std::string> names;
  for (const auto& f : std::filesystem::recursive_directory_iterator(dirs[0]))
    if (f.is_regular_file() && f.path().filename() != "summary.json") {
      const auto rel = std::filesystem::relative(f.path(), dirs[0]);
      ASSERT_TRUE(std::filesystem::exists(dirs[1] / rel)) << rel;
      EXPECT_EQ(Slurp(f.path()), Slurp(dirs[1] / rel)) << rel;
      names.push_back(rel.string());
    }
  EXPECT_GE(names.size(), 3u);
  for (const auto& d : dirs) std::filesystem::remove_all(d);
}

}  // namespace
}  // namespace drone
