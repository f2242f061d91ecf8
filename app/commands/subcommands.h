#pragma once
// Subcommands besides play. Each Add function registers its subcommand and options on the parser
// and, through a parse callback, sets `run` when the user chose it.
#include <CLI/CLI.hpp>

#include "app/command_line.h"

namespace app::commands {

using AddSubcommand = void (*)(CLI::App& cli, SubcommandRun& run);

// Accepts a whole number greater than 0.
CLI::Validator WholePositive();

void AddDroneCommand(CLI::App& cli, SubcommandRun& run);
void AddStatsCommand(CLI::App& cli, SubcommandRun& run);
void AddProtoCommand(CLI::App& cli, SubcommandRun& run);
void AddDemoCommand(CLI::App& cli, SubcommandRun& run);
void AddBalanceCommand(CLI::App& cli, SubcommandRun& run);

inline constexpr AddSubcommand kSubcommands[] = {AddDroneCommand, AddStatsCommand, AddProtoCommand, AddDemoCommand,
                                                 AddBalanceCommand};

}  // namespace app::commands
