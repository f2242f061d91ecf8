#pragma once
// The soak figures of a long autoplay run: the scene's objects at every level start, and at every
// `every`-th level start the process's resident memory (all of it, and the anonymous part that
// a leak grows) and the heap malloc has handed out, with the error lines the log received over
// the whole run.
//
// Levels differ in how many objects they build, so one level start says little about growth: each
// sample carries the median of the `every` level starts up to it beside the start's own count, and
// the closing figures compare those medians. Every `every` levels one line is printed; Finish()
// prints the closing figures, the first sample against the last:
//   soak_objects_<first>: X, soak_objects_<last>: X, soak_rss_mb_<first>: X MB,
//   soak_rss_mb_<last>: X MB, soak_objects_growth_pct: X %, soak_rss_growth_pct: X %,
//   soak_log_errors: N
// A run shorter than `every` levels says so and prints only the error count.
#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <vector>

namespace app {

// One sampled level start.
struct SoakSample {
  int level = 0;                  // 1 for the first level started
  int levelIndex = 0;             // the level's place in its set
  std::size_t objects = 0;        // scene objects at this start
  std::size_t objectsMedian = 0;  // median of the scene objects at the `every` starts up to this one
  double rssMb = 0;               // resident set size of the process
  double anonymousRssMb = 0;      // of it, the pages no file backs (the heaps, stacks), which the
                                  // kernel cannot drop and read back under memory pressure
  double heapInUseMb = 0;         // bytes malloc has handed out and not had back (all arenas)
};

class SoakFigures {
 public:
  // Counts error lines from now on; prints to `out`.
  SoakFigures(std::ostream& out, int every);
  ~SoakFigures();
  SoakFigures(const SoakFigures&) = delete;
  SoakFigures& operator=(const SoakFigures&) = delete;

  // Level number `level` (its index in the set `levelIndex`) has started with `objects` scene
  // objects. Allocates nothing; reads the process's memory only at every `every`-th level.
  void LevelStarted(int level, int levelIndex, std::size_t objects);
  // Prints the closing figures.
  void Finish() const;

  const std::vector<SoakSample>& samples() const { return samples_; }
  int logErrors() const { return logErrors_.load(); }

 private:
  std::ostream& out_;
  int every_;
  int listener_;
  std::atomic<int> logErrors_{0};  // lines may be logged on any thread
  std::vector<std::size_t> window_;  // objects at the level starts since the last sample
  std::vector<std::size_t> sorted_;  // scratch for the window's median
  std::vector<SoakSample> samples_;
};

// The process's current resident set size, and the part of it no file backs, in MB (0 when /proc
// cannot be read).
double ResidentMb();
double AnonymousResidentMb();

}  // namespace app
