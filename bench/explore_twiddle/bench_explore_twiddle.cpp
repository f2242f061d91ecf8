// The twiddle tuner's and the maze explorer's speed. Prints its figures last, one per line:
//   twiddle_experiments_per_s  twiddle experiments finished per wall second (the default two route
//                              templates, lifetimes from 20 s growing by 0.25 s), on 1 thread and on 2
//   explore_maze_wall_s        wall seconds for the explorer to finish the default maze
// Each figure is the median of three runs side by side.
// Arguments: [--experiments N] (default 40)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/drone/explore/maze_exploration.h"
#include "game/drone/explore/maze_file.h"
#include "game/drone/twiddle/twiddle_run.h"

namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double TwiddleExperimentsPerSecond(int experiments, int threads, const std::string& dir) {
  drone::twiddleRunSettings s;
  s.experiments = experiments;
  s.threads = threads;
  s.seed = 7;
  s.resultsDirectory = dir;
  std::filesystem::remove_all(dir);
  drone::twiddleRun run(s);
  const drone::twiddleRunResult r = run.run();
  return static_cast<double>(r.scores.size()) / r.wallSeconds;
}

double ExploreWallSeconds(const drone::maze::MazeLayout& layout, bool& finished, double& simSeconds) {
  drone::ExplorationSettings s;
  s.seeded = true;
  s.seed = 2;
  s.animateRotors = false;
  const auto t0 = std::chrono::steady_clock::now();
  drone::mazeExploration run(layout, s);
  run.Run(1800);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  finished = run.figures().finished;
  simSeconds = run.simulatedSeconds();
  return wall;
}

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  int experiments = 40;
  for (int k = 1; k + 1 < argc; k += 2)
    if (!std::strcmp(argv[k], "--experiments")) experiments = std::atoi(argv[k + 1]);
  const std::string dir = (std::filesystem::temp_directory_path() / "tidefire_bench_explore_twiddle").string();
  const drone::maze::MazeLayout layout = drone::maze::LoadMaze(TIDEFIRE_SOURCE_ASSETS, "loop_and_dead_ends");

  std::vector<double> one, two, explore;
  for (int r = 0; r < 3; ++r) {
    one.push_back(TwiddleExperimentsPerSecond(experiments, 1, dir + "/one"));
    two.push_back(TwiddleExperimentsPerSecond(experiments, 2, dir + "/two"));
    bool finished = false;
    double sim = 0;
    explore.push_back(ExploreWallSeconds(layout, finished, sim));
    std::printf("run %d: twiddle %.1f experiments/s on 1 thread, %.1f on 2; explore %.2f s wall for %.0f s simulated%s\n",
                r + 1, one.back(), two.back(), explore.back(), sim, finished ? "" : " (not finished)");
  }
  std::filesystem::remove_all(dir);
  std::printf("twiddle_experiments_per_s: %.1f\n", Median(one));
  std::printf("twiddle_experiments_per_s_2threads: %.1f\n", Median(two));
  std::printf("explore_maze_wall_s: %.2f s\n", Median(explore));
  return 0;
}
