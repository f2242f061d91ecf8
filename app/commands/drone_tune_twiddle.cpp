// `tidefire drone tune twiddle`: a headless twiddle tuning run with its result files.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "app/commands/drone_twiddle_command.h"
#include "game/drone/lab/data_saver.h"
#include "game/drone/lab/results_folder.h"
#include "game/drone/twiddle/twiddle_run.h"

namespace app::commands {

namespace {

struct TwiddleOptions {
  int experiments = 20;
  int threads = 1;
  std::string resultsDir;
  std::string gainsFrom;
};

int TuneTwiddle(const Options& options, const TwiddleOptions& o) {
  drone::twiddleRunSettings settings;
  settings.experiments = o.experiments;
  settings.threads = o.threads;
  settings.seed = options.seed;
  settings.resultsDirectory = o.resultsDir.empty() ? drone::ResultsFolder::desktop().directory() : o.resultsDir;
  if (!o.gainsFrom.empty()) {
    // A file that cannot be used stops the run before anything is flown or written.
    std::string problem;
    if (!drone::dataReader::readPath(o.gainsFrom, &problem)) {
      std::cerr << "tidefire: --gains-from " << o.gainsFrom << ": "
                << (problem.empty() ? std::string("cannot read the file") : problem) << "\n";
      return 1;
    }
    settings.gainsFrom = std::filesystem::absolute(o.gainsFrom).string();
  }
  std::error_code ec;
  std::filesystem::create_directories(settings.resultsDirectory, ec);
  if (ec) {
    std::cerr << "tidefire: cannot make the results folder " << settings.resultsDirectory << ": " << ec.message() << "\n";
    return 1;
  }
  if (!options.headless)
    std::cerr << "tidefire: drone tune twiddle runs headless; each experiment's drones fly in worlds of their own\n";
  drone::twiddleRun run(settings);
  const bool terminal = isatty(fileno(stdout)) != 0;
  const drone::twiddleRunResult result = run.run([&](const drone::twiddleRunProgress& p) {
    const double left = p.experiment ? p.elapsedSeconds / p.experiment * (p.experiments - p.experiment) : 0;
    std::printf("%sexperiment %d of %d, best fitness %s, %.1f s elapsed, about %.0f s left%s", terminal ? "\r" : "",
                p.experiment, p.experiments, drone::formatNumber(p.bestSoFar).c_str(), p.elapsedSeconds, left,
                terminal ? "   " : "\n");
    std::fflush(stdout);
  });
  if (terminal) std::printf("\n");
  std::printf("%s", drone::twiddleRun::summaryJson(result).c_str());
  std::printf("results in %s\n", settings.resultsDirectory.c_str());
  return 0;
}

}  // namespace

void AddTuneTwiddleCommand(CLI::App& tune, SubcommandRun& run) {
  auto o = std::make_shared<TwiddleOptions>();
  auto* cmd = tune.add_subcommand("twiddle", "Tune the gains by twiddle (one parameter at a time), headless");
  cmd->add_option("--experiments", o->experiments, "Experiments to fly (default 20)")->check(WholePositive());
  cmd->add_option("--threads", o->threads, "Threads the experiment's drones fly on (default 1)")->check(WholePositive());
  cmd->add_option("--results-dir", o->resultsDir, "Folder for the result files (default: the desktop folder)");
  cmd->add_option("--gains-from", o->gainsFrom,
                  "Start from a table file: first data row the gains, second their steps (a statistics file "
                  "or BestGains.csv)");
  cmd->parse_complete_callback([&run, o] {
    run = [o](const Options& options) { return TuneTwiddle(options, *o); };
  });
}

}  // namespace app::commands
