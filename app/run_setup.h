#pragma once
// What every subcommand that runs an engine does first: make the data folder, send the log there,
// and turn the common options into engine options.
#include "app/command_line.h"
#include "engine/core/engine.h"

namespace app {

// Creates the data folder (owner-only) and logs to `logFileName` inside it; false, with one line on
// stderr naming the folder and the reason, when the folder cannot be made or the log not opened.
// Nothing already in the folder is changed either way.
bool PrepareDataFolder(const Options& options, const char* logFileName);
engine::EngineOptions EngineOptionsFor(const Options& options);

}  // namespace app
