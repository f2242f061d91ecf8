#pragma once
// The tuning lab's subcommands under `tidefire drone`: `tune genetic` and `plot`.
#include <string>

#include "app/commands/subcommands.h"

namespace app::commands {

// `tune genetic` under the `tune` subcommand.
void AddTuneGeneticCommand(CLI::App& tune, SubcommandRun& run);
// `plot DIR` under `drone`.
void AddDronePlotCommand(CLI::App& drone, SubcommandRun& run);
// The folder result files go to: `given`, else the desktop folder.
std::string ResultsDirectoryOr(const std::string& given);

}  // namespace app::commands
