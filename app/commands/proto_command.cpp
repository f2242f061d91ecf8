#include <iostream>

#include "app/commands/subcommands.h"

namespace app::commands {

// Placeholder until the proto subcommand is built: it says so and fails.
void AddProtoCommand(CLI::App& cli, SubcommandRun& run) {
  auto* sub = cli.add_subcommand("proto", "(not available in this build)");
  sub->allow_extras();
  sub->parse_complete_callback([&run] {
    run = [](const Options&) {
      std::cerr << "tidefire: the proto subcommand is not available in this build\n";
      return 2;
    };
  });
}

}  // namespace app::commands
