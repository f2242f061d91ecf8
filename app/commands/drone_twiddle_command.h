#pragma once
// `tune twiddle` under the `tune` subcommand of `tidefire drone`.
#include "app/commands/subcommands.h"

namespace app::commands {

void AddTuneTwiddleCommand(CLI::App& tune, SubcommandRun& run);

}  // namespace app::commands
