#pragma once
// A headless genetic tuning run: the manager's generation machine on the calling thread, every
// individual in a world of its own, flown on a thread pool.
//
// Frames are simulated at 0.02 s. Within a frame the manager acts first, then the individuals.
// While the manager waits for a generation to end, the individuals fly a stretch of frames side by
// side, each noting its age and fitness per frame; the manager then goes through that stretch frame
// by frame, taking the reports in the order of the individuals' places, and tells the last three to
// report in exactly the frame in which it would have in one shared world. Everything the manager
// decides and writes therefore depends only on the seed, never on the number of threads.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/drone/lab/ga_manager.h"
#include "game/drone/lab/results_folder.h"
#include "game/drone/lab/tuning_content.h"

namespace engine {
class Engine;
}

namespace drone {

class threadPool;
class tuningWorld;

struct geneticRunSettings {
  int generations = 50;
  std::optional<std::uint32_t> seed;
  int threads = 1;
  std::string resultsDirectory;  // must be set
  std::string route = "circuit";
  std::string gainsFrom;         // a table file: first row the genes, second row their change ranges
  geneticTemplate genes = geneticTemplate::standard();
  float firstLifetime = 20;      // the lifetime of generation 1 (the schedule grows from it)
  float maxTime = 240;
  int stretchFrames = 100;       // frames flown side by side between the manager's looks
};

struct geneticRunProgress {
  int generation = 0;  // just finished
  int generations = 0;
  float bestSoFar = 0;
  double elapsedSeconds = 0;
};

struct geneticRunResult {
  bool started = false;  // false: the genes file could not be read
  std::vector<generationFigures> generations;
  std::vector<float> bestGains;
  float bestFitness = 0;
  double simSeconds = 0;          // the manager's clock
  double droneSeconds = 0;        // seconds flown by all individuals together
  double wallSeconds = 0;
  int threads = 1;
  std::optional<std::uint32_t> seed;
  // Processor time of the flying that the pool shares out, and of everything else (the manager's
  // machine, placing, replaying), whatever the machine's load: the share an idle machine could
  // spread over threads.
  double parallelCpuSeconds = 0;
  double serialCpuSeconds = 0;
};

class geneticRun {
 public:
  explicit geneticRun(geneticRunSettings settings);
  ~geneticRun();
  geneticRun(const geneticRun&) = delete;
  geneticRun& operator=(const geneticRun&) = delete;

  // Runs every generation; `progress` is called after each. Writes the statistics files, the life
  // record, BestGains.csv and summary.json into the results folder.
  geneticRunResult run(const std::function<void(const geneticRunProgress&)>& progress = {});
  GAmanager& manager() { return *manager_; }

  // The JSON summary of a result (seed, threads, best fitness per generation, best gains, times).
  static std::string summaryJson(const geneticRunResult& r);

 private:
  class host;
  void serialFrame();
  void stretch();
  void deliver(std::size_t index, int note, bool told);
  void finish(std::size_t index);
  void writeBestGains(const geneticRunResult& r) const;

  geneticRunSettings settings_;
  const routeTemplate* route_ = nullptr;
  std::unique_ptr<engine::Engine> managerEngine_;
  GAmanager* manager_ = nullptr;
  std::unique_ptr<host> host_;
  std::unique_ptr<threadPool> pool_;
  long frame_ = 0;
  double droneSeconds_ = 0;
  double jobsCpu_ = 0;        // every flying job's processor time
  double jobsCpuOnMain_ = 0;  // the part of it spent on the calling thread
  std::vector<double> cpu_;   // per job of the current stretch
  std::vector<char> onCaller_;
};

}  // namespace drone
