// The genetic tuner's wall time and parallel speed-up. Prints its figures last, one per line:
//   ga_generations_50_wall_s_2threads  50 generations from random genes, full lifetime schedule, 2 threads
//   ga_drone_seconds_flown             simulated drone-seconds flown in those 50 generations
//   ga_speedup_<N>threads              wall time on 1 thread over wall time on N threads (N = 8, or all
//                                      cores when fewer), for the same 50 generations, run one after another
//   ga_speedup_8threads_processor_time_bound  the speed-up 8 threads could reach on an idle machine:
//                                      Amdahl's bound from the processor time of the shared-out flying and
//                                      of the manager's thread (what a loaded machine does not distort)
// Arguments: [--generations G] (default 50) [--speedup-generations G] (default 50) [--threads N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include "engine/core/log.h"
#include "game/drone/lab/genetic_run.h"

namespace {

drone::geneticRunResult Run(int generations, int threads, const std::string& dir) {
  drone::geneticRunSettings s;
  s.generations = generations;
  s.threads = threads;
  s.seed = 11;
  s.resultsDirectory = dir;
  drone::geneticRun run(s);
  return run.run();
}

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  int generations = 50, speedupGenerations = 50;
  int threads = std::min(8, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  for (int k = 1; k + 1 < argc; k += 2) {
    if (!std::strcmp(argv[k], "--generations")) generations = std::atoi(argv[k + 1]);
    if (!std::strcmp(argv[k], "--speedup-generations")) speedupGenerations = std::atoi(argv[k + 1]);
    if (!std::strcmp(argv[k], "--threads")) threads = std::atoi(argv[k + 1]);
  }
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("tidefire_bench_tuning_" + std::to_string(::getpid()))).string();
  std::filesystem::remove_all(dir);

  const drone::geneticRunResult two = Run(generations, 2, dir + "/two");
  std::printf("2 threads, %d generations: %.1f s wall, %.0f drone-seconds, best fitness %.4f\n", generations,
              two.wallSeconds, two.droneSeconds, two.bestFitness);
  // Amdahl's bound from processor time, which the machine's load does not change.
  const double p = two.parallelCpuSeconds, s = two.serialCpuSeconds;
  const double bound8 = (p + s) / (s + p / 8);
  std::printf("processor time: %.2f s flying (shared out), %.2f s on the manager's thread\n", p, s);

  double one = 0, many = 0;
  if (speedupGenerations > 0) {
    one = Run(speedupGenerations, 1, dir + "/one").wallSeconds;
    many = Run(speedupGenerations, threads, dir + "/many").wallSeconds;
    std::printf("%d generations: 1 thread %.2f s, %d threads %.2f s\n", speedupGenerations, one, threads, many);
  }
  std::filesystem::remove_all(dir);
  std::printf("ga_generations_%d_wall_s_2threads: %.2f s\n", generations, two.wallSeconds);
  std::printf("ga_drone_seconds_flown: %.0f s\n", two.droneSeconds);
  if (speedupGenerations > 0) std::printf("ga_speedup_%dthreads: %.2f\n", threads, many > 0 ? one / many : 0.0);
  std::printf("ga_speedup_8threads_processor_time_bound: %.2f\n", bound8);
  return 0;
}
