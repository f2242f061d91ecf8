#pragma once
// How far a long piece of work has come, on standard error so that standard output keeps only the
// work's result. On a terminal one line is redrawn in place; otherwise a plain line is written now
// and then. Work that ends within kQuietSeconds of wall time shows nothing.
#include <chrono>
#include <string>

namespace app {

class ProgressLine {
 public:
  static constexpr double kQuietSeconds = 1.0;      // nothing is shown before this much wall time
  static constexpr double kTerminalEvery = 0.25;    // a terminal's line is redrawn this often
  static constexpr double kPlainEvery = 10.0;       // a plain line is written this often

  explicit ProgressLine(std::string what);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine();

  // `done` of `total` `unit`s; cheap when nothing is due.
  void Show(double done, double total, const char* unit);
  // Clears a terminal's line. Also done on destruction.
  void Finish();

 private:
  double Elapsed() const;

  std::string what_;
  bool terminal_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point begin_;
  double nextAt_ = kQuietSeconds;
};

}  // namespace app
