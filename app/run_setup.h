#pragma once
// What every subcommand that runs an engine does first: make the data folder, send the log there,
// and turn the common options into engine options.
#include "app/command_line.h"
#include "engine/core/engine.h"

namespace app {

// Creates the data folder and logs to `logFileName` inside it; false (with a message on stderr)
// when the folder cannot be made.
bool PrepareDataFolder(const Options& options, const char* logFileName);
engine::EngineOptions EngineOptionsFor(const Options& options);

}  // namespace app
