#pragma once
// A headless twiddle tuning run. The manager's machine runs on the calling thread, one step per frame;
// each experiment's drones (one per route template, placed 75 m apart along +z) fly side by side, each
// in a physics world of its own, on a thread pool, and report to the manager in route order. Every
// drone's generator is seeded from the manager's generator as it is placed, so that with a seed the
// result files and the summary (but its `threads` and `wall_seconds`) do not depend on the number of
// threads.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "game/drone/lab/results_folder.h"
#include "game/drone/lab/tuning_content.h"
#include "game/drone/twiddle/twiddle_manager.h"

namespace drone {

class threadPool;

struct twiddleRunSettings {
  int experiments = 20;                 // experiments flown; the run stops when the next would start
  std::optional<std::uint32_t> seed;    // none: seeded from the clock
  int threads = 1;
  std::string resultsDirectory;         // must be set
  std::vector<std::string> routes = {"circuit", "sharp"};  // route template names, one drone each
  std::string gainsFrom;                // a table file: first row p, second row dp
  std::vector<float> p, dp;             // the starting record and steps; empty: defaultStart()
  // The lifetime schedule. Scores are taken once per frame, so the first seconds of a flight, while
  // the drone climbs to its route 6.6 m away, weigh heavily: lifetimes start long enough that route
  // progress counts for more than the start.
  float startingTime = 20, maxExpTime = 60, step = 0.25f;
  std::string folder = "twiddle";       // sub-folder of the statistics files
  engine::Vector3 position{0, 7, 0};    // the manager's place; drone k starts at + 75 k along +z
};

struct twiddleRunProgress {
  int experiment = 0;  // just finished
  int experiments = 0;
  float bestSoFar = 0;
  double elapsedSeconds = 0;
};

struct twiddleRunResult {
  std::vector<float> scores;       // every experiment's score, in order (the trend)
  std::vector<float> bestFitness;  // the best score so far after each experiment
  std::vector<float> bestGains;    // the record that scored best
  bool ended = false;              // tuning ended for good (all steps too small)
  double simSeconds = 0;           // the experiments' lifetimes, one after another
  double droneSeconds = 0;         // seconds flown by all drones together
  double wallSeconds = 0;
  int threads = 1;
  std::optional<std::uint32_t> seed;
};

class twiddleRun : public twiddleLab {
 public:
  explicit twiddleRun(twiddleRunSettings settings);
  ~twiddleRun() override;
  twiddleRun(const twiddleRun&) = delete;
  twiddleRun& operator=(const twiddleRun&) = delete;

  // The default gains with steps of a tenth of each gain (slot 21, which nothing reads, not moved).
  static void defaultStart(std::vector<float>& p, std::vector<float>& dp);

  // Runs the experiments; `progress` is called after each. Writes the statistics files, the trend
  // "TwiddleTrend", BestGains.csv and summary.json into the results folder.
  twiddleRunResult run(const std::function<void(const twiddleRunProgress&)>& progress = {});
  static std::string summaryJson(const twiddleRunResult& r);
  twiddleManager& manager() { return manager_; }

  // twiddleLab
  void startExperiment(const std::vector<float>& p) override;
  int routeTemplates() const override { return static_cast<int>(routes_.size()); }
  std::optional<std::vector<std::vector<float>>> readTable(const std::string& name) override;
  void writeTable(const std::string& name, const std::vector<std::string>& attributes,
                  const std::vector<std::vector<float>>& rows) override;

 private:
  struct flight {
    float fitness = 0;
    bool naturalDeath = false;
    double seconds = 0;
  };
  static flight fly(const routeTemplate& route, engine::Vector3 at, const std::vector<float>& p, std::uint32_t seed);

  twiddleRunSettings settings_;
  std::vector<const routeTemplate*> routes_;
  twiddleManager manager_;
  ResultsFolder folder_;
  std::mt19937 random_;
  std::unique_ptr<threadPool> pool_;
  // The experiment asked for and not flown yet.
  bool pending_ = false;
  std::vector<float> pendingGains_;
  std::vector<std::uint32_t> pendingSeeds_;
};

}  // namespace drone
