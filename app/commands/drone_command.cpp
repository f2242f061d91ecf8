#include <iostream>

#include "app/commands/subcommands.h"

namespace app::commands {

// Placeholder until the drone subcommand is built: it says so and fails.
void AddDroneCommand(CLI::App& cli, SubcommandRun& run) {
  auto* sub = cli.add_subcommand("drone", "(not available in this build)");
  sub->allow_extras();
  sub->parse_complete_callback([&run] {
    run = [](const Options&) {
      std::cerr << "tidefire: the drone subcommand is not available in this build\n";
      return 2;
    };
  });
}

}  // namespace app::commands
