/*
 * Samples process memory and scene size through a long run and prints how they grew. LevelStarted
 * collects object counts in window_, and at each multiple of every_ turns them into a sample and
 * starts the window afresh. Finish compares the first sample with the last. Meanwhile a log
 * listener, registered until destruction, counts error lines into an atomic.
 */
#include "app/soak_figures.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "engine/core/log.h"

namespace app {

double ResidentMb() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  long size = 0, resident = 0;
  const bool read = std::fscanf(statm, "%ld %ld", &size, &resident) == 2;
  std::fclose(statm);
  // The second field counts pages: 25600 pages of 4096 bytes make 100 MB.
  return read ? static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

double AnonymousResidentMb() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[128];
  double kb = 0;
  // Lines with another label leave kb untouched, so a status without RssAnon gives 0.
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "RssAnon: %lf kB", &kb) == 1) break;
  std::fclose(status);
  return kb / 1024.0;
}

namespace {

double HeapInUseMb() { return static_cast<double>(::mallinfo2().uordblks) / (1024.0 * 1024.0); }

// 200 to 250 gives 25; a start of zero gives 0 instead of a division by zero.
double GrowthPct(double from, double to) { return from > 0 ? 100.0 * (to - from) / from : 0; }

}  // namespace

SoakFigures::SoakFigures(std::ostream& out, int every)
    : out_(out),
      every_(every > 0 ? every : 100),
      listener_(engine::Log::AddListener([this](engine::LogLevel level, std::string_view) {
        if (level == engine::LogLevel::Error) ++logErrors_;
      })) {
  window_.reserve(static_cast<std::size_t>(every_));
  sorted_.reserve(static_cast<std::size_t>(every_));
  samples_.reserve(64);
}

// The callback holds this object's address, so it must be taken off before the counter goes away.
SoakFigures::~SoakFigures() { engine::Log::RemoveListener(listener_); }

void SoakFigures::LevelStarted(int level, int levelIndex, std::size_t objects) {
  // Level 0 would otherwise pass the modulo test below and be sampled.
  if (level <= 0) return;
  if (window_.size() == window_.capacity()) window_.erase(window_.begin());  // keeps the window's size
  window_.push_back(objects);
  if (level % every_ != 0) return;
  // A working copy, whose size is still there for the printed line after window_ is cleared.
  sorted_.assign(window_.begin(), window_.end());
  // Only the middle element needs its place. With an even count it is the upper middle: 5, 7, 9,
  // 12 gives 9.
  std::nth_element(sorted_.begin(), sorted_.begin() + static_cast<std::ptrdiff_t>(sorted_.size() / 2), sorted_.end());
  const SoakSample s{level, levelIndex, objects, sorted_[sorted_.size() / 2], ResidentMb(),
                     AnonymousResidentMb(), HeapInUseMb()};
  window_.clear();
  samples_.push_back(s);
  char line[240];
  std::snprintf(line, sizeof line,
                "soak: level %d (index %d) starts with %zu objects (median of the last %zu starts %zu), rss %.1f MB "
                "(anonymous %.1f MB), heap in use %.1f MB",
                s.level, s.levelIndex, s.objects, sorted_.size(), s.objectsMedian, s.rssMb, s.anonymousRssMb,
                s.heapInUseMb);
  out_ << line << std::endl;
}

void SoakFigures::Finish() const {
  char line[160];
  if (samples_.empty()) {
    std::snprintf(line, sizeof line, "soak: no level reached level %d; no figures", every_);
    out_ << line << "\n";
  } else {
    // With a single sample both names mean the same one, and the growth figures come out as 0.
    const SoakSample& a = samples_.front();
    const SoakSample& b = samples_.back();
    std::snprintf(line, sizeof line, "soak_objects_%d: %zu\n", a.level, a.objectsMedian);
    out_ << line;
    std::snprintf(line, sizeof line, "soak_objects_%d: %zu\n", b.level, b.objectsMedian);
    out_ << line;
    std::snprintf(line, sizeof line, "soak_rss_mb_%d: %.1f MB\n", a.level, a.rssMb);
    out_ << line;
    std::snprintf(line, sizeof line, "soak_rss_mb_%d: %.1f MB\n", b.level, b.rssMb);
    out_ << line;
    std::snprintf(line, sizeof line, "soak_objects_growth_pct: %.1f %%\n",
                  GrowthPct(static_cast<double>(a.objectsMedian), static_cast<double>(b.objectsMedian)));
    out_ << line;
    std::snprintf(line, sizeof line, "soak_rss_growth_pct: %.1f %%\n", GrowthPct(a.rssMb, b.rssMb));
    out_ << line;
  }
  out_ << "soak_log_errors: " << logErrors_.load() << std::endl;
}

}  // namespace app
