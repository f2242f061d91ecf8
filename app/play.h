#pragma once
#include "app/command_line.h"

namespace app {

// Runs the game with the parsed options; returns the process exit code.
int RunPlay(const Options& options);

}  // namespace app
