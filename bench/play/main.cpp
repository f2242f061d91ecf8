// The real game, autoplayed headless with seed 1, counted at the allocator on the main thread.
//
// Steady frames are the frames of a stretch chosen by frame number that are no part of a level
// change. A level change runs from the frame in which the level is cleared, failed or given up
// (its play loop ends: the save is written, the result screens play) through the frame in which the
// next level is set up (the game's count of ended levels grows in it) and the two frames after it
// (the old level's objects are destroyed at the end of a frame and the new level's components start
// in the next). Prints, last:
//   steady_allocs_per_frame: mean allocations per steady frame over the long stretch
//   level_change_allocs:     the most allocations in any one level-change frame
//   level_change_worst_ms:   the longest level-change frame, wall clock
// (the frames of the game's first start, before any level is played, are no level change).
//
//   bench_play [--frames N] [--from A] [--to B] [--seed S] [--trace FILE]
//              [--where | --where-level-changes | --where-once] [--top K] [--depth D]
// --trace writes every frame's allocations, wall time and count of ended levels as CSV.
// --where plays the run a second time, recording the call stack of every allocation in the steady
// frames of the long stretch, and prints the most frequent stacks before the figures;
// --where-level-changes does the same for the level-change frames of the whole run instead.
// --where-once records the stacks in the measured run itself, over every frame from A to B (level
// changes included): it also catches what allocates only the first time in a process (a store
// filled on first use, a new peak of a kept pool), which a second run no longer meets. The
// figures printed after it then include the recording's cost.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "bench/play/play_run.h"
#include "bench/play/site_report.h"
#include "tools/alloc_count/alloc_count.h"

namespace bench_play {
namespace {

constexpr long kFramesAfterChange = 2;

struct Args {
  long frames = 9000;
  long from = 600;
  long to = 1200;
  std::uint32_t seed = 1;
  bool where = false;
  bool whereLevelChanges = false;
  bool whereOnce = false;
  std::string trace;  // a CSV of every frame: frame, allocations, ms, levels ended
  int top = 40;
  int depth = 14;
};

bool ParseArgs(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](long& v) {
      if (i + 1 >= argc) return false;
      v = std::strtol(argv[++i], nullptr, 10);
      return true;
    };
    long v = 0;
    if (arg == "--frames" && value(v)) a.frames = v;
    else if (arg == "--from" && value(v)) a.from = v;
    else if (arg == "--to" && value(v)) a.to = v;
    else if (arg == "--seed" && value(v)) a.seed = static_cast<std::uint32_t>(v);
    else if (arg == "--top" && value(v)) a.top = static_cast<int>(v);
    else if (arg == "--depth" && value(v)) a.depth = static_cast<int>(v);
    else if (arg == "--where") a.where = true;
    else if (arg == "--where-level-changes") a.where = a.whereLevelChanges = true;
    else if (arg == "--where-once") a.whereOnce = true;
    else if (arg == "--trace" && i + 1 < argc) a.trace = argv[++i];
    else {
      std::cerr << "usage: bench_play [--frames N] [--from A] [--to B] [--seed S] [--trace FILE]\n"
                   "                  [--where | --where-level-changes | --where-once] [--top K] [--depth D]\n";
      return false;
    }
  }
  if (a.from < 1 || a.to <= a.from || a.frames < a.to) {
    std::cerr << "bench_play: need 1 <= from < to <= frames\n";
    return false;
  }
  return true;
}

// Per frame: whether it belongs to a level change.
std::vector<bool> LevelChangeFrames(const std::vector<FrameRecord>& run) {
  std::vector<bool> change(run.size(), false);
  for (std::size_t f = 0; f < run.size(); ++f) change[f] = !run[f].playing;
  for (std::size_t f = 1; f < run.size(); ++f)
    if (run[f].levelsEnded > run[f - 1].levelsEnded)
      for (std::size_t k = f; k < run.size() && k <= f + kFramesAfterChange; ++k) change[k] = true;
  return change;
}

struct Stretch {
  long frames = 0;
  long allocations = 0;
  long allocatingFrames = 0;
  long worst = 0;
};

double PerFrame(const Stretch& s) {
  return s.frames ? static_cast<double>(s.allocations) / static_cast<double>(s.frames) : 0.0;
}

Stretch SteadyStretch(const std::vector<FrameRecord>& run, const std::vector<bool>& change, long from, long to) {
  Stretch s;
  for (long f = from; f < to && f < static_cast<long>(run.size()); ++f) {
    if (change[static_cast<std::size_t>(f)]) continue;
    const long n = run[static_cast<std::size_t>(f)].allocations;
    ++s.frames;
    s.allocations += n;
    if (n > 0) ++s.allocatingFrames;
    s.worst = std::max(s.worst, n);
  }
  return s;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

std::string FreshFolder() {
  char name[] = "/tmp/bench_play.XXXXXX";
  if (!mkdtemp(name)) return {};
  return name;
}

bool Play(const Args& a, const std::function<bool(long)>& sites, std::vector<FrameRecord>& run) {
  bench_play::PlayRunOptions o;
  o.seed = a.seed;
  o.frames = a.frames;
  o.dataDir = FreshFolder();
  o.recordSitesOn = sites;
  if (o.dataDir.empty()) {
    std::cerr << "bench_play: cannot make a data folder in /tmp\n";
    return false;
  }
  const bool ok = bench_play::PlayRun(o, run);
  std::error_code ec;
  std::filesystem::remove_all(o.dataDir, ec);
  return ok;
}

void PrintStretch(const char* name, const Stretch& s, long from, long to) {
  std::printf("%s frames %ld-%ld: %ld steady frames, %ld allocations, %.4f per frame, %.1f %% of frames allocate, "
              "worst frame %ld\n",
              name, from, to, s.frames, s.allocations, PerFrame(s),
              s.frames ? 100.0 * static_cast<double>(s.allocatingFrames) / static_cast<double>(s.frames) : 0.0,
              s.worst);
}

}  // namespace
}  // namespace bench_play

int main(int argc, char** argv) {
  using namespace bench_play;
  Args a;
  if (!ParseArgs(argc, argv, a)) return 2;
  if (!alloc_count::Available()) {
    std::cerr << "bench_play: this build cannot count allocations\n";
    return 1;
  }
  std::vector<FrameRecord> run;
  std::function<bool(long)> recordOnce;
  if (a.whereOnce) recordOnce = [&a](long f) { return f >= a.from && f < a.to; };
  if (!Play(a, recordOnce, run)) return 1;
  if (a.whereOnce) {
    const long recorded = std::max(0L, std::min(a.to, static_cast<long>(run.size())) - a.from);
    bench_play::WriteSiteReport(std::cout, a.top, a.depth, recorded);
  }
  const std::vector<bool> change = LevelChangeFrames(run);
  if (!a.trace.empty()) {
    std::ofstream csv(a.trace, std::ios::trunc);
    csv << "frame,allocations,ms,levels_ended,playing,level_change\n";
    for (std::size_t f = 0; f < run.size(); ++f)
      csv << f << "," << run[f].allocations << "," << run[f].ms << "," << run[f].levelsEnded << ","
          << (run[f].playing ? 1 : 0) << "," << (change[f] ? 1 : 0) << "\n";
  }
  const long played = static_cast<long>(run.size());

  const Stretch shortStretch = SteadyStretch(run, change, a.from, a.to);
  const Stretch longStretch = SteadyStretch(run, change, a.from, played);
  long changes = 0, changeWorstAllocs = 0;
  double changeWorstMs = 0;
  std::vector<double> setupMs, setupAllocs, steadyMs;
  bool firstLevelPlayed = false;
  for (long f = 1; f < played; ++f) {
    const FrameRecord& r = run[static_cast<std::size_t>(f)];
    if (!change[static_cast<std::size_t>(f)]) firstLevelPlayed = true;
    if (change[static_cast<std::size_t>(f)]) {
      if (!firstLevelPlayed) continue;  // the game's first start, not a change from one level to the next
      changeWorstAllocs = std::max(changeWorstAllocs, r.allocations);
      changeWorstMs = std::max(changeWorstMs, r.ms);
      if (r.levelsEnded > run[static_cast<std::size_t>(f - 1)].levelsEnded) {
        ++changes;
        setupMs.push_back(r.ms);
        setupAllocs.push_back(static_cast<double>(r.allocations));
      }
    } else if (f >= a.from) {
      steadyMs.push_back(r.ms);
    }
  }

  if (a.where) {
    std::vector<FrameRecord> again;
    auto chosen = [&](long f) {
      if (f >= played) return false;
      const bool inChange = change[static_cast<std::size_t>(f)];
      return a.whereLevelChanges ? inChange : f >= a.from && !inChange;
    };
    long chosenFrames = 0;
    for (long f = 0; f < played; ++f) chosenFrames += chosen(f) ? 1 : 0;
    if (!Play(a, chosen, again)) return 1;
    bool same = again.size() == run.size();
    for (std::size_t f = 0; same && f < run.size(); ++f) same = again[f].levelsEnded == run[f].levelsEnded;
    if (!same) std::printf("note: the second run's levels ended on other frames than the first's\n");
    bench_play::WriteSiteReport(std::cout, a.top, a.depth, chosenFrames);
  }

  std::printf("played %ld frames (seed %u), %d levels ended, %ld level changes after the first level\n", played, a.seed,
              played ? run.back().levelsEnded : 0, changes);
  PrintStretch("short stretch", shortStretch, a.from, a.to);
  PrintStretch("long stretch", longStretch, a.from, played);
  std::sort(steadyMs.begin(), steadyMs.end());
  std::printf("steady frame time: median %.3f ms, p99 %.3f ms, worst %.3f ms\n", Median(steadyMs),
              steadyMs.empty() ? 0.0 : steadyMs[steadyMs.size() * 99 / 100], steadyMs.empty() ? 0.0 : steadyMs.back());
  long changeFrames = 0;
  for (long f = 1; f < played; ++f) changeFrames += change[static_cast<std::size_t>(f)] ? 1 : 0;
  std::printf("level changes: %ld frames in all\n", changeFrames);
  std::printf("level set-up frame: median %.3f ms, median %.0f allocations\n", Median(setupMs), Median(setupAllocs));
  std::printf("steady_allocs_per_frame_%ld_%ld: %.4f allocs\n", a.from, a.to,
              PerFrame(shortStretch));
  std::printf("steady_allocs_per_frame: %.4f allocs\n", PerFrame(longStretch));
  std::printf("level_change_allocs: %ld allocs\n", changeWorstAllocs);
  std::printf("level_change_worst_ms: %.3f ms\n", changeWorstMs);
  return 0;
}
