/*
 * Formats and prints progress steps to a stream it does not close. Line builds the text without
 * touching any state; Step prints it, and open_ tells Finish whether a rewritten line still needs
 * its newline.
 */
#include "app/tuning_progress.h"

#include <unistd.h>

#include <cmath>

#include <fmt/format.h>

namespace app {

TuningProgress::TuningProgress(std::string unit, std::FILE* out)
    : unit_(std::move(unit)), out_(out), terminal_(isatty(fileno(out)) != 0) {}

std::string TuningProgress::Line(const std::string& unit, int k, int n, double best, double elapsed,
                                 double remaining) {
  // Infinity or NaN counts as no result yet.
  const std::string bestText = std::isfinite(best) ? fmt::format("{:.7g}", best) : std::string("none yet");
  return fmt::format("{} {} of {}, best fitness {}, {:.1f} s elapsed, about {:.0f} s left", unit, k, n, bestText,
                     elapsed, std::max(0.0, remaining));
}

void TuningProgress::Step(int k, int n, double best, double elapsed, double remaining) {
  const std::string line = Line(unit_, k, n, best, elapsed, remaining);
  if (terminal_) {
    // The erase comes after the text and removes what a longer previous line left behind.
    std::fprintf(out_, "\r%s\033[K", line.c_str());
    open_ = true;
  } else {
    std::fprintf(out_, "%s\n", line.c_str());
  }
  std::fflush(out_);
}

void TuningProgress::Finish() {
  if (open_) std::fprintf(out_, "\n");
  open_ = false;
  std::fflush(out_);
}

}  // namespace app
