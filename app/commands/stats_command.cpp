#include <iostream>

#include "app/commands/subcommands.h"

namespace app::commands {

// Placeholder until the stats subcommand is built: it says so and fails.
void AddStatsCommand(CLI::App& cli, SubcommandRun& run) {
  auto* sub = cli.add_subcommand("stats", "(not available in this build)");
  sub->allow_extras();
  sub->parse_complete_callback([&run] {
    run = [](const Options&) {
      std::cerr << "tidefire: the stats subcommand is not available in this build\n";
      return 2;
    };
  });
}

}  // namespace app::commands
