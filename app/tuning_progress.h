#pragma once
// Progress of a long headless run on the terminal: "generation 7 of 50, best fitness 0.5123, 12.3 s
// elapsed, about 80 s left". On a terminal the line is rewritten in place; when the output is not a
// terminal (a pipe, a file) each step is a plain line of its own.
#include <cstdio>
#include <string>

namespace app {

class TuningProgress {
 public:
  // `unit`: "generation" or "experiment"; `out` defaults to standard output.
  explicit TuningProgress(std::string unit, std::FILE* out = stdout);
  // Step k of n done after `elapsed` seconds; `remaining` is the estimate of the seconds left.
  void Step(int k, int n, double best, double elapsed, double remaining);
  // Ends an in-place line.
  void Finish();
  static std::string Line(const std::string& unit, int k, int n, double best, double elapsed, double remaining);

 private:
  std::string unit_;
  std::FILE* out_;
  bool terminal_;
  bool open_ = false;
};

}  // namespace app
