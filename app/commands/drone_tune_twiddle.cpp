// `tidefire drone tune twiddle`: a headless twiddle tuning run with its result files.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "app/commands/drone_lab_commands.h"
#include "app/commands/drone_twiddle_command.h"
#include "app/drone_plot.h"
#include "app/drone_view.h"
#include "app/tuning_progress.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/app_host.h"
#include "game/drone/key_state.h"
#include "game/drone/lab/data_saver.h"
#include "game/drone/lab/results_folder.h"
#include "game/drone/twiddle/twiddle_run.h"
#include "game/drone/twiddle/twiddle_scene.h"

namespace app::commands {

namespace {

// `threads` is used only headless and `hideBodies` only in a window. An empty `resultsDir` means
// the desktop folder, and an empty `gainsFrom` skips the file check.
struct TwiddleOptions {
  int experiments = 20;
  int threads = 1;
  std::string resultsDir;
  std::string gainsFrom;
  bool hideBodies = false;
};

// In a window the experiments fly in one shared world in real time, as the manager starts them.
int Windowed(const Options& options, const TwiddleOptions& o, const drone::twiddleRunSettings& run) {
  engine::EngineOptions eo;
  eo.dataPath = options.dataDir;
  eo.seeded = options.seed.has_value();
  eo.seed = options.seed.value_or(0);
  engine::Engine e(eo);
  auto keys = std::make_shared<drone::HeldKeys>();
  e.Provide<drone::KeyStateSource>(keys);
  // Advances the held keys once a frame, in the render phase. The raw pointer stays valid because
  // `keys` outlives the loop.
  e.AddHook(engine::FramePhase::Render, [k = keys.get()] { k->NextFrame(); });
  drone::twiddleSceneSettings s;
  s.resultsDirectory = run.resultsDirectory;
  s.gainsFrom = run.gainsFrom;
  s.hidebody = o.hideBodies;
  drone::twiddleSceneManager* manager = drone::BuildTwiddleScene(e, s);
  engine::AppHostOptions hostOptions;
  hostOptions.title = "Tidefire - twiddle tuning";
  auto host = engine::AppHost::Create(e, hostOptions);
  AttachDroneView(e, *keys, DroneViewKind::Population);
  long frames = 0;
  // Each trend entry counts as one experiment done. The loop also ends when the manager finishes
  // by itself before the requested number, at the frame limit, or when the host stops.
  while (static_cast<int>(manager->manager.trend().size()) < o.experiments && !manager->manager.finished) {
    if (options.frames && frames >= *options.frames) break;
    if (!host->RunFrame()) break;
    ++frames;
  }
  // Written after the loop whatever ended it, so a window closed early still leaves the trend of
  // the experiments done.
  manager->manager.writeTrend();
  if (!options.screenshot.empty() && !host->SaveScreenshot(options.screenshot)) {
    std::cerr << "tidefire: could not save the screenshot to " << options.screenshot << "\n";
    return 1;
  }
  std::cout << manager->manager.trend().size() << " experiment(s) done; results in " << run.resultsDirectory << "\n";
  return 0;
}

// Checks the gains file first, then makes the results folder, and only then chooses the mode, so
// both modes start from the same checked settings.
int TuneTwiddle(const Options& options, const TwiddleOptions& o) {
  drone::twiddleRunSettings settings;
  settings.experiments = o.experiments;
  settings.threads = o.threads;
  settings.seed = options.seed;
  settings.resultsDirectory = ResultsDirectoryOr(o.resultsDir);
  if (!o.gainsFrom.empty()) {
    // A file that cannot be used stops the run before anything is flown or written.
    std::string problem;
    // The rows are read here only as a test and then dropped; what is passed on is the path.
    if (!drone::dataReader::readPath(o.gainsFrom, &problem)) {
      std::cerr << "tidefire: --gains-from " << o.gainsFrom << ": "
                << (problem.empty() ? std::string("cannot read the file") : problem) << "\n";
      return 1;
    }
    // An absolute path keeps pointing at the same file even if the working directory changes
    // later.
    settings.gainsFrom = std::filesystem::absolute(o.gainsFrom).string();
  }
  std::error_code ec;
  // A folder that already exists is not an error, so a second run into it gets past this point.
  std::filesystem::create_directories(settings.resultsDirectory, ec);
  if (ec) {
    std::cerr << "tidefire: cannot make the results folder " << settings.resultsDirectory << ": " << ec.message() << "\n";
    return 1;
  }
  if (!options.headless) return Windowed(options, o, settings);
  // The terminal shows the progress; the machine's step messages still go to the log file.
  if (!options.logLevelGiven) engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  drone::twiddleRun run(settings);
  TuningProgress progress("experiment");
  // The callback gives 0 s left until one experiment is done, which avoids dividing by zero. After
  // 10 of 20 experiments in 50 s the mean is 5 s and the estimate 50 s; as later experiments are
  // longer, it tends to run low.
  const drone::twiddleRunResult result = run.run([&](const drone::twiddleRunProgress& p) {
    // Experiments lengthen by a quarter second each: the estimate uses the mean time so far.
    const double left = p.experiment ? p.elapsedSeconds / p.experiment * (p.experiments - p.experiment) : 0;
    progress.Step(p.experiment, p.experiments, p.bestSoFar, p.elapsedSeconds, left);
  });
  progress.Finish();
  std::cout << drone::twiddleRun::summaryJson(result);
  std::cout << "results in " << settings.resultsDirectory << " (summary.json, TwiddleTrend.csv, BestGains.csv, twiddle/)\n";
  // Plotting reads the finished folder, so it comes last. Its problems go to stderr and the
  // command still returns 0.
  const PlotOutcome plots = PlotResults(settings.resultsDirectory);
  for (const auto& p : plots.written) std::cout << "wrote " << p.string() << "\n";
  for (const auto& p : plots.problems) std::cerr << "tidefire: " << p << "\n";
  return 0;
}

}  // namespace

// The options struct is shared with the callbacks because parsing writes its fields after this
// function has returned.
void AddTuneTwiddleCommand(CLI::App& tune, SubcommandRun& run) {
  auto o = std::make_shared<TwiddleOptions>();
  auto* cmd = tune.add_subcommand("twiddle", "Tune the gains by twiddle, one at a time (headless on a thread pool, or drawn in a window)");
  cmd->add_option("--experiments", o->experiments, "Experiments to fly (default 20)")->check(WholePositive());
  cmd->add_option("--threads", o->threads, "Threads the experiment's drones fly on headless (default 1)")
      ->check(CLI::Range(1, 256));
  cmd->add_option("--results-dir", o->resultsDir, "Folder for the result files (default: the desktop folder)");
  // There is no existence check at parse time: `TuneTwiddle` reads the file itself and can give
  // the reader's own reason.
  cmd->add_option("--gains-from", o->gainsFrom,
                  "Start from a table file: first data row the gains, second their steps (a statistics file "
                  "or BestGains.csv)");
  cmd->add_flag("--hide-bodies", o->hideBodies, "In a window: hide the drones' bodies");
  // Parsing only stores the callable; `o` is captured by value, so the options live as long as
  // `run` holds it.
  cmd->parse_complete_callback([&run, o] {
    run = [o](const Options& options) { return TuneTwiddle(options, *o); };
  });
}

}  // namespace app::commands
