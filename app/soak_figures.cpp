#include "app/soak_figures.h"

#include <malloc.h>
#include <unistd.h>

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
  return read ? static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

namespace {

double HeapInUseMb() { return static_cast<double>(::mallinfo2().uordblks) / (1024.0 * 1024.0); }

double GrowthPct(double from, double to) { return from > 0 ? 100.0 * (to - from) / from : 0; }

}  // namespace

SoakFigures::SoakFigures(std::ostream& out, int every)
    : out_(out),
      every_(every > 0 ? every : 100),
      listener_(engine::Log::AddListener([this](engine::LogLevel level, std::string_view) {
        if (level == engine::LogLevel::Error) ++logErrors_;
      })) {
  samples_.reserve(64);
}

SoakFigures::~SoakFigures() { engine::Log::RemoveListener(listener_); }

void SoakFigures::LevelStarted(int level, std::size_t objects) {
  if (level <= 0 || level % every_ != 0) return;
  const SoakSample s{level, objects, ResidentMb(), HeapInUseMb()};
  samples_.push_back(s);
  char line[160];
  std::snprintf(line, sizeof line, "soak: level %d starts with %zu objects, rss %.1f MB, heap in use %.1f MB",
                s.level, s.objects, s.rssMb, s.heapInUseMb);
  out_ << line << std::endl;
}

void SoakFigures::Finish() const {
  char line[160];
  if (samples_.empty()) {
    std::snprintf(line, sizeof line, "soak: no level reached level %d; no figures", every_);
    out_ << line << "\n";
  } else {
    const SoakSample& a = samples_.front();
    const SoakSample& b = samples_.back();
    std::snprintf(line, sizeof line, "soak_objects_%d: %zu\n", a.level, a.objects);
    out_ << line;
    std::snprintf(line, sizeof line, "soak_objects_%d: %zu\n", b.level, b.objects);
    out_ << line;
    std::snprintf(line, sizeof line, "soak_rss_mb_%d: %.1f MB\n", a.level, a.rssMb);
    out_ << line;
    std::snprintf(line, sizeof line, "soak_rss_mb_%d: %.1f MB\n", b.level, b.rssMb);
    out_ << line;
    std::snprintf(line, sizeof line, "soak_objects_growth_pct: %.1f %%\n",
                  GrowthPct(static_cast<double>(a.objects), static_cast<double>(b.objects)));
    out_ << line;
    std::snprintf(line, sizeof line, "soak_rss_growth_pct: %.1f %%\n", GrowthPct(a.rssMb, b.rssMb));
    out_ << line;
  }
  out_ << "soak_log_errors: " << logErrors_.load() << std::endl;
}

}  // namespace app
