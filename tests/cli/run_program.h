#pragma once
// Runs the built program as a user would, capturing what it prints.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace cli_test {

struct ProgramRun {
  int exitCode = -1;      // the exit status; -1 when it was stopped or killed by a signal
  std::string out, err;   // standard output and standard error
  bool stopped = false;   // stopped by `stopWhen` or the time limit
};

struct RunSetup {
  std::vector<std::string> args;  // after the program's name
  std::string program;            // default: the tidefire under test
  std::string workingDir;         // default: the test's own
  mode_t umask = 022;
  double limitS = 120;            // stopped after this much wall time
  // Checked whenever standard error grows; true stops the program.
  std::function<bool(const std::string& err)> stopWhen;
};

ProgramRun RunProgram(const RunSetup& setup);
// The tidefire under test with these arguments and the defaults above.
ProgramRun RunArgs(std::vector<std::string> args);

// A fresh empty folder for one test under the build's temporary space.
std::string FreshDir(const std::string& name);

// Lines in `text` (a last line without a line break counts).
int LineCount(const std::string& text);

}  // namespace cli_test
