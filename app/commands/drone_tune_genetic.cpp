/*
 * Tunes the gains with a genetic algorithm, headless or in a window, and leaves the result files
 * in one folder. The stored callable first settles that folder and tries a write in it, then picks
 * the mode. The headless run reports through a callback, which turns the lifetime schedule into an
 * estimate of the time left, and its folder is plotted at the end. The windowed run is advanced
 * frame by frame, with the manager's history polled to see when enough generations are done.
 */
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "app/commands/drone_lab_commands.h"
#include "app/drone_plot.h"
#include "app/drone_view.h"
#include "app/tuning_progress.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/app_host.h"
#include "game/drone/key_state.h"
#include "game/drone/lab/data_saver.h"
#include "game/drone/lab/ga_manager.h"
#include "game/drone/lab/genetic_run.h"
#include "game/drone/lab/scene_population.h"
#include "game/drone/lab/tuning_content.h"

namespace app::commands {

namespace {

// `threads` matters only headless and `hideBodies` only in a window; the other mode ignores them.
struct GeneticOptions {
  int generations = 50;
  int threads = 2;
  std::string resultsDir;
  std::string route = "circuit";
  std::string gainsFrom;
  bool hideBodies = false;
};

// The lifetime each generation flies with, as the manager's schedule grows it.
std::vector<double> Lifetimes(int generations, float first, float maxTime) {
  // A manager outside any scene is used just for its own `raiseLifetime`, so the growth rule is
  // not repeated here and cannot drift from it.
  drone::GAmanager m;
  m.settings.timelimit = first;
  m.settings.maxTime = maxTime;
  m.timeStepLevel = first;
  std::vector<double> out;
  for (int g = 1; g <= generations; ++g) {
    // A raise comes after each full level. If a level had 5 generations, the raises would fall
    // before generations 6, 11 and 16; without the `g > 1` test the first generation would be
    // raised too.
    if (g > 1 && (g - 1) % m.generationsEachLevel == 0) m.raiseLifetime();
    out.push_back(m.settings.timelimit);
  }
  return out;
}

int Headless(const Options& options, const GeneticOptions& o, const std::string& dir) {
  drone::geneticRunSettings s;
  s.generations = o.generations;
  s.seed = options.seed;
  s.threads = o.threads;
  s.resultsDirectory = dir;
  s.route = o.route;
  s.gainsFrom = o.gainsFrom;
  // The terminal shows the progress; the machine's step messages still go to the log file.
  if (!options.logLevelGiven) engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  // Built from the run's own first lifetime and limit, so that the estimate follows the schedule
  // being flown.
  const std::vector<double> lifetimes = Lifetimes(o.generations, s.firstLifetime, s.maxTime);
  TuningProgress progress("generation");
  drone::geneticRun run(s);
  const drone::geneticRunResult r = run.run([&](const drone::geneticRunProgress& p) {
    double done = 0, left = 0;
    // Generations are weighted by lifetime because later ones fly longer. With lifetimes 10, 10,
    // 20, 20 and two generations done in 30 s, `done` is 20 and `left` is 40, which gives 60 s to
    // go; a plain mean would say 30.
    for (int g = 0; g < p.generations; ++g) (g < p.generation ? done : left) += lifetimes[static_cast<std::size_t>(g)];
    progress.Step(p.generation, p.generations, p.bestSoFar, p.elapsedSeconds,
                  done > 0 ? p.elapsedSeconds / done * left : 0);
  });
  progress.Finish();
  if (!r.started) {
    std::cerr << "tidefire: cannot read the genes file " << o.gainsFrom
              << " (it needs a header line, the genes and their change ranges; see docs/drone.md)\n";
    return 1;
  }
  std::cout << fmt::format("best fitness {} after {} generations, {:.0f} drone-seconds flown in {:.1f} s on {} thread(s)\n",
                           drone::formatNumber(r.bestFitness), r.generations.size(), r.droneSeconds, r.wallSeconds,
                           r.threads);
  std::cout << "results in " << dir << " (summary.json, BestGains.csv, geneticData.csv, genetic/)\n";
  // Plot problems are printed but do not change the exit code, since the tuning results are
  // already in the folder.
  const PlotOutcome plots = PlotResults(dir);
  for (const auto& p : plots.written) std::cout << "wrote " << p.string() << "\n";
  for (const auto& p : plots.problems) std::cerr << "tidefire: " << p << "\n";
  return 0;
}

// In a window the population flies in one shared world in real time, as the manager places it.
int Windowed(const Options& options, const GeneticOptions& o, const std::string& dir) {
  engine::EngineOptions eo;
  eo.dataPath = options.dataDir;
  eo.seeded = options.seed.has_value();
  eo.seed = options.seed.value_or(0);
  // Real time while the window keeps up; a slow frame (a loaded machine, software drawing) runs
  // slower than real time instead of in long steps, which the route following and the individuals'
  // once-a-frame tests would not survive.
  eo.maximumDeltaTime = 0.05f;
  engine::Engine e(eo);
  auto keys = std::make_shared<drone::HeldKeys>();
  e.Provide<drone::KeyStateSource>(keys);
  // The hook borrows a raw pointer; `keys` lives until this function returns, so it is valid
  // throughout the frame loop.
  e.AddHook(engine::FramePhase::Render, [k = keys.get()] { k->NextFrame(); });
  drone::geneticSceneSettings s;
  s.route = o.route;
  s.resultsDirectory = dir;
  s.gainsFrom = o.gainsFrom;
  s.genes.hidebody = o.hideBodies;
  drone::GAmanager* manager = BuildGeneticScene(e, s);
  // The manager is seeded separately from the engine, and before the first frame is run.
  if (options.seed) manager->seedWith(*options.seed);
  engine::AppHostOptions hostOptions;
  hostOptions.title = "Tidefire - genetic tuning";
  auto host = engine::AppHost::Create(e, hostOptions);
  AttachDroneView(e, *keys, DroneViewKind::Population);
  long frames = 0;
  // The history size serves as the count of finished generations. A frame limit or a closed window
  // can end the loop sooner.
  while (static_cast<int>(manager->history.size()) < o.generations) {
    if (options.frames && frames >= *options.frames) break;
    if (!host->RunFrame()) break;
    ++frames;
    // An unreadable genes file shows only in the manager's state once frames run, so it is tested
    // after each one. The return skips the saving below.
    if (manager->step == -2) {
      std::cerr << "tidefire: cannot read the genes file " << o.gainsFrom << "\n";
      return 1;
    }
  }
  // Reached after an early end as well, so a run closed by the user still saves its data.
  if (manager->ds) manager->ds->saveOnFile();
  if (!options.screenshot.empty() && !host->SaveScreenshot(options.screenshot)) {
    std::cerr << "tidefire: could not save the screenshot to " << options.screenshot << "\n";
    return 1;
  }
  std::cout << manager->history.size() << " generation(s) done; results in " << dir << "\n";
  return 0;
}

// Makes the folder if needed and checks that a file can be written in it, so that a run never flies
// for minutes to lose its results.
bool WritableFolder(const std::string& dir, std::string& problem) {
  std::error_code ec;
  // An existing folder is no error here, so success alone does not show that files can be created
  // in it.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    problem = ec.message();
    return false;
  }
  const std::filesystem::path probe = std::filesystem::path(dir) / ".tidefire-write-test";
  {
    std::ofstream out(probe);
    out << "x";
    // A stream that failed to open already carries its fail bit, so this one test covers opening
    // as well as writing.
    if (!out) {
      problem = "the folder is not writable";
      return false;
    }
  }
  // Passing `ec` keeps a failed removal from throwing; the result is ignored.
  std::filesystem::remove(probe, ec);
  return true;
}

}  // namespace

void AddTuneGeneticCommand(CLI::App& tune, SubcommandRun& run) {
  auto o = std::make_shared<GeneticOptions>();
  auto* sub = tune.add_subcommand("genetic", "Tune the controller gains with a genetic algorithm over generations of drones");
  sub->add_option("--generations", o->generations, "Generations to run (default 50)")->check(WholePositive());
  sub->add_option("--threads", o->threads, "Threads flying the individuals headless (default 2)")
      ->check(CLI::Range(1, 256));
  sub->add_option("--results-dir", o->resultsDir, "Folder for the result files (default: the desktop folder)");
  // The help text takes its names from the route templates, but the check has its own list. A new
  // template must be added to the check too, or the parser refuses it.
  sub->add_option("--route", o->route, "Route template: " + drone::routeTemplateNames() + " (default circuit)")
      ->check(CLI::IsMember({"circuit", "sharp"}));
  sub->add_option("--gains-from", o->gainsFrom,
                  "Start from a table file: first data row the genes, second their change ranges (e.g. BestGains.csv)")
      ->check(CLI::ExistingFile);
  sub->add_flag("--hide-bodies", o->hideBodies, "In a window: hide the drones' bodies (only their routes are drawn)");
  sub->parse_complete_callback([&run, o] {
    run = [o](const Options& options) {
      const std::string dir = ResultsDirectoryOr(o->resultsDir);
      std::string problem;
      if (!WritableFolder(dir, problem)) {
        std::cerr << "tidefire: cannot write the results to " << dir << ": " << problem << "\n";
        return 1;
      }
      return options.headless ? Headless(options, *o, dir) : Windowed(options, *o, dir);
    };
  });
}

}  // namespace app::commands
