/*
 * Registers `plot DIR`, which hands a results folder to the plotter and lists written files on
 * stdout and problems on stderr, and holds the fallback for an unnamed results folder.
 */
#include <iostream>
#include <memory>
#include <string>

#include "app/commands/drone_lab_commands.h"
#include "app/drone_plot.h"
#include "game/drone/lab/results_folder.h"

namespace app::commands {

std::string ResultsDirectoryOr(const std::string& given) {
  return given.empty() ? drone::ResultsFolder::desktop().directory() : given;
}

void AddDronePlotCommand(CLI::App& droneCmd, SubcommandRun& run) {
  auto dir = std::make_shared<std::string>();
  auto* sub = droneCmd.add_subcommand("plot", "Plot a tuning run's results folder (fitness trend) as PNG and SVG");
  sub->add_option("DIR", *dir, "The results folder of a run")->required();
  sub->parse_complete_callback([&run, dir] {
    run = [dir](const Options&) {
      const PlotOutcome out = PlotResults(*dir);
      for (const auto& p : out.written) std::cout << "wrote " << p.string() << "\n";
      for (const auto& p : out.problems) std::cerr << "tidefire: " << p << "\n";
      // One problem is enough for exit code 1, even when other plots were written.
      return out.problems.empty() ? 0 : 1;
    };
  });
}

}  // namespace app::commands
