#pragma once
// The soak figures of a long autoplay run: objects in the scene and the process's resident memory
// at the start of every level, the heap glibc has handed out beside them, and the error lines the
// log received. Every `every` levels one line is printed; Finish() prints the closing figures
// (level `every` against the last level printed):
//   soak_objects_<first>: X, soak_objects_<last>: X, soak_rss_mb_<first>: X MB,
//   soak_rss_mb_<last>: X MB, soak_objects_growth_pct: X %, soak_rss_growth_pct: X %,
//   soak_log_errors: N
// A run shorter than `every` levels prints the level-start figures it has and no growth.
#include <atomic>
#include <cstddef>
#include <iosfwd>
#include <vector>

namespace app {

// What one sampled level start looked like.
struct SoakSample {
  int level = 0;              // 1 for the first level started
  std::size_t objects = 0;    // scene objects
  double rssMb = 0;           // resident set size of the process
  double heapInUseMb = 0;     // bytes malloc has handed out and not had back (all arenas)
};

class SoakFigures {
 public:
  // Counts error lines from now on; prints to `out`.
  SoakFigures(std::ostream& out, int every);
  ~SoakFigures();
  SoakFigures(const SoakFigures&) = delete;
  SoakFigures& operator=(const SoakFigures&) = delete;

  // Level number `level` has started with `objects` scene objects. Cheap unless `level` is a
  // multiple of `every` (only those are sampled and printed).
  void LevelStarted(int level, std::size_t objects);
  // Prints the closing figures.
  void Finish() const;

  const std::vector<SoakSample>& samples() const { return samples_; }
  int logErrors() const { return logErrors_.load(); }

 private:
  std::ostream& out_;
  int every_;
  int listener_;
  std::atomic<int> logErrors_{0};  // lines may be logged on any thread
  std::vector<SoakSample> samples_;
};

// The process's current resident set size, in MB (0 when /proc cannot be read).
double ResidentMb();

}  // namespace app
