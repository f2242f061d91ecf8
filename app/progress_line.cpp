/*
 * Draws a throttled progress line on standard error. Show works out rate, share and time left from
 * the wall time since construction, and nextAt_ decides whether a call prints at all. drawn_ tells
 * Finish, which the destructor also runs, whether there is a line to clear.
 */
#include "app/progress_line.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include <fmt/format.h>

namespace app {

namespace {

std::string Duration(double seconds) {
  if (!std::isfinite(seconds)) return "?";
  if (seconds < 120) return fmt::format("{:.0f} s", seconds);
  if (seconds < 7200) return fmt::format("{:.0f} min", seconds / 60);
  if (seconds < 2 * 86400) return fmt::format("{:.1f} h", seconds / 3600);
  return fmt::format("{:.1f} days", seconds / 86400);
}

}  // namespace

ProgressLine::ProgressLine(std::string what)
    : what_(std::move(what)), terminal_(::isatty(STDERR_FILENO) == 1), begin_(std::chrono::steady_clock::now()) {}

ProgressLine::~ProgressLine() { Finish(); }

double ProgressLine::Elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin_).count();
}

void ProgressLine::Show(double done, double total, const char* unit) {
  const double elapsed = Elapsed();
  if (elapsed < nextAt_) return;
  // Counted from this print, so a late call does not bring on a burst of catch-up lines.
  nextAt_ = elapsed + (terminal_ ? kTerminalEvery : kPlainEvery);
  // kQuietSeconds have passed by now, so elapsed is not zero. 300 of 1200 after 10 s gives 30 per
  // second, 25 % and 30 s left; a zero rate gives infinity, which Duration shows as a question
  // mark.
  const double rate = done / elapsed;
  const double share = total > 0 ? 100.0 * done / total : 100.0;
  const std::string line = fmt::format("{}: {:.0f} of {:.0f} {} ({:.1f} %), {:.0f} per wall second, {} so far, "
                                       "about {} left",
                                       what_, done, total, unit, share, rate, Duration(elapsed),
                                       Duration(rate > 0 ? (total - done) / rate : INFINITY));
  if (terminal_) {
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    drawn_ = true;
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  std::fflush(stderr);
}

void ProgressLine::Finish() {
  if (!drawn_) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace app
