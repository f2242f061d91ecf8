/*
 * Builds the `drone` command tree and carries out its `fly` and `explore` branches. Parsing only
 * fills a shared options struct and stores a callable in `run`; the flight starts when that
 * callable is invoked with the global options. Both branches then turn the options into settings,
 * build a simulation object and advance it, headless in chunks of simulated time or in a window
 * one host frame at a time. The figures are printed as JSON before a report file is tried, so a
 * failed report still leaves them on stdout while the command returns 1.
 */
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include <fmt/format.h>

#include "app/commands/option_checks.h"
#include "app/assets_dir.h"
#include "app/commands/drone_lab_commands.h"
#include "app/commands/drone_twiddle_command.h"
#include "app/commands/subcommands.h"
#include "app/drone_panel.h"
#include "app/drone_view.h"
#include "app/progress_line.h"
#include "app/run_setup.h"
#include "app/maze_map_plot.h"
#include "engine/core/engine.h"
#include "engine/platform/app_host.h"
#include "engine/core/log.h"
#include "engine/core/game_object.h"
#include "game/drone/drone_flight.h"
#include "game/drone/explore/maze_exploration.h"
#include "game/drone/explore/maze_explorer.h"
#include "game/drone/explore/maze_file.h"
#include "game/drone/lab/config_reader.h"
#include "game/drone/lab/data_saver.h"
#include "game/drone/lab/flight_data_recorder.h"
#include "game/drone/lab/map_view.h"

namespace app::commands {

namespace {

// The initial values are the defaults that stand when an option is not given. An empty `report`,
// `gains` or `record` switches that feature off in `Fly`.
struct FlyOptions {
  std::string route = "circuit";
  double duration = 60;
  std::string report;
  std::string gains;   // a table file whose first data row is a gains record
  std::string record;  // a table file of the first drone's flight, a row per frame
  std::string view = "chase";
};

// The longest flight asked for: about 32 simulated years.
constexpr double kMaxDurationS = 1e9;

// Flies headless to `duration`, a simulated second at a time, so that a long flight can say how far
// it has come.
void FlyHeadless(drone::droneFlight& flight, double duration) {
  ProgressLine progress("drone fly");
  // The slack of 1e-9 keeps rounding in the summed time from starting one more, nearly empty step.
  // For a duration of 2.5 the steps asked for are 1, 1 and 0.5 s, as long as each run advances by
  // what it was asked.
  while (flight.simulatedSeconds() < duration - 1e-9) {
    flight.Run(std::min(1.0, duration - flight.simulatedSeconds()));
    progress.Show(flight.simulatedSeconds(), duration, "simulated s");
  }
  progress.Finish();
}

// Writes `text` to `path` through a file beside it renamed over, so a reader never sees half a file.
bool WriteWhole(const std::string& path, const std::string& text) {
  // The temporary file sits in the target's own folder because a rename cannot cross file systems.
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << text;
    // Flushing here brings a write error, such as a full disk, into the stream state while it can
    // still be tested; the destructor would drop it silently. On failure the old file at `path` is
    // left as it was.
    out.flush();
    if (!out) return false;
  }
  // The stream is closed by now, as its scope has ended, and POSIX rename replaces an existing
  // target in one step.
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

// `duration` is an upper limit, not a promise: a headless exploration also ends as soon as its
// figures say finished.
struct ExploreOptions {
  std::string maze = "loop_and_dead_ends";
  double duration = 1200;
  std::string report;
  std::string map;
};

// Returns 0 even when the time runs out before the maze is explored; the `finished` field of the
// JSON tells the two cases apart. An unreadable maze ends the command before anything is
// simulated.
int Explore(const Options& options, const ExploreOptions& explore) {
  drone::maze::MazeLayout layout;
  try {
    layout = drone::maze::LoadMaze(AssetsDir(), explore.maze);
  } catch (const drone::maze::MazeFileError& e) {
    std::cerr << "tidefire: " << e.what() << "\n";
    return 1;
  }
  drone::ExplorationSettings settings;
  settings.dataDir = options.dataDir;
  // Whether a seed was given is kept apart from its value, so that a requested seed of 0 differs
  // from no seed at all.
  settings.seeded = options.seed.has_value();
  settings.seed = options.seed.value_or(0);
  settings.animateRotors = !options.headless;
  settings.showNodes = !options.headless;
  settings.simulatedClock = options.headless;
  drone::mazeExploration run(layout, settings);

  const auto begin = std::chrono::steady_clock::now();
  if (options.headless) {
    // On a terminal each status line overwrites the last one through the leading carriage return,
    // and three trailing spaces cover the remains of a slightly longer line. In a pipe or a log
    // file each status gets its own line instead.
    const bool terminal = isatty(fileno(stderr)) != 0;
    // Chunks of at most 30 s set how often the status appears and how soon a finished run is
    // noticed: 1200 s is asked for in 40 chunks if the maze is never finished.
    while (run.simulatedSeconds() < explore.duration - 1e-9 && !run.figures().finished) {
      run.Run(std::min(30.0, explore.duration - run.simulatedSeconds()));
      const drone::ExplorationFigures f = run.figures();
      const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      std::cerr << fmt::format("{}explore {}: {:.0f} of {:.0f} s simulated, {} nodes ({} active), {:.1f} % explored, "
                               "{:.1f} s elapsed{}",
                               terminal ? "\r" : "", layout.name, f.simSeconds, explore.duration, f.nodes, f.activeNodes,
                               100 * f.exploredFraction, wall, terminal ? "   " : "\n");
    }
    if (terminal) std::cerr << "\n";
  } else {
    engine::AppHostOptions hostOptions;
    hostOptions.title = "Tidefire - maze exploration";
    auto host = engine::AppHost::Create(run.engine(), hostOptions);
    AttachDroneView(run.engine(), run.keys(), DroneViewKind::Population);
    long frames = 0;
    // The window loop has three ends: the simulated duration, the requested frame count, or the
    // host refusing another frame. The count is tested before the frame is run, so exactly that
    // many frames are drawn at most.
    while (run.engine().time().timeAsDouble() < explore.duration) {
      if (options.frames && frames >= *options.frames) break;
      if (!host->RunFrame()) break;
      ++frames;
    }
    if (!options.screenshot.empty() && !host->SaveScreenshot(options.screenshot)) {
      std::cerr << "tidefire: could not save the screenshot to " << options.screenshot << "\n";
      return 1;
    }
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  drone::ExplorationFigures f = run.figures();
  // In a window the host drives the engine and `run.Run` is not called, so the simulated time has
  // to come from the engine's clock.
  if (!options.headless) f.simSeconds = run.engine().time().timeAsDouble();
  // Doubled braces are how fmt writes a literal brace.
  const std::string json = fmt::format(
      "{{\n  \"maze\": \"{}\",\n  \"finished\": {},\n  \"explored_fraction\": {:.4f},\n  \"wall_contacts\": {},\n"
      "  \"sim_seconds\": {:.3f},\n  \"wall_seconds\": {:.3f},\n  \"nodes\": {}\n}}\n",
      explore.maze, f.finished ? "true" : "false", f.exploredFraction, f.wallContacts, f.simSeconds, wall, f.nodes);
  std::cout << json;
  if (!explore.map.empty() && run.collector().data) {
    std::string error;
    if (!DrawMazeMap(layout, *run.collector().data, run.explorer().graph(), explore.map, error)) {
      std::cerr << "tidefire: " << error << "\n";
      return 1;
    }
  }
  if (!explore.report.empty() && !WriteWhole(explore.report, json)) {
    engine::Log::Error("[drone explore] Cannot write the report {}", explore.report);
    return 1;
  }
  return 0;
}

// Prepares the settings, flies, then saves in a fixed order: screenshot, flight record, JSON on
// stdout, report. The first failure returns 1 and skips what follows it.
int Fly(const Options& options, const FlyOptions& fly) {
  if (!PrepareDataFolder(options, "tidefire_drone.log")) return 1;
  drone::FlightSettings settings;
  settings.circuit = fly.route == "circuit";
  settings.dataDir = options.dataDir;
  settings.seeded = options.seed.has_value();
  settings.seed = options.seed.value_or(0);
  settings.animateRotors = !options.headless;
  if (!fly.gains.empty()) {
    // Checked before the flight, so that a bad file stops the command with its reason.
    std::string problem;
    const auto rows = drone::dataReader::readPath(fly.gains, &problem);
    // Only a lower bound is tested: with a record of 24 numbers, a row of 20 is refused and a row
    // of 30 is accepted.
    if (!rows || (*rows)[0].size() < drone::GainsRecord().size()) {
      std::cerr << "tidefire: cannot fly the gains in " << fly.gains << ": "
                << (rows ? "its first data row holds " + std::to_string((*rows)[0].size()) + " numbers, a gains record 24"
                         : problem)
                << "\n";
      return 1;
    }
    // The hook holds its own copy of the path, so it does not depend on `fly` when it is called.
    settings.beforeSpawn = [path = fly.gains](engine::GameObject& tpl) {
      auto* reader = tpl.AddComponent<drone::configReader>();
      reader->exactPath = path;
      reader->readFile = true;
    };
  }
  if (!fly.record.empty()) {
    const std::filesystem::path file(fly.record);
    // There is one hook slot, so each addition copies the previous hook and calls it first. With
    // gains, a record and a window, the template gets the reader, then the recorder, then the map
    // pin; plain assignment would lose the earlier ones.
    auto before = settings.beforeSpawn;
    settings.beforeSpawn = [before, file](engine::GameObject& tpl) {
      // Without `--gains` the copied hook is empty, and calling an empty std::function throws.
      if (before) before(tpl);
      auto* recorder = tpl.AddComponent<drone::flightDataRecorder>();
      // `out/run.csv` becomes folder `out` and name `run`, while `out/run.dat` keeps the full name
      // `run.dat`. A bare `run.csv` goes to the current folder.
      recorder->resultsDirectory = file.has_parent_path() ? file.parent_path().string() : ".";
      recorder->filename = file.extension() == ".csv" ? file.stem().string() : file.filename().string();
    };
  }
  if (!options.headless) {
    // In a window every drone shows as a pin on a map of the occupancy grid beside the circuit.
    auto gainsHook = settings.beforeSpawn;
    settings.beforeSpawn = [gainsHook](engine::GameObject& tpl) {
      if (gainsHook) gainsHook(tpl);
      tpl.AddComponent<drone::mapPin>();
    };
  }
  drone::droneFlight flight(settings);
  if (!options.headless) drone::BuildMapView(flight.engine().scene(), settings.start + engine::Vector3{-16, -6.97f, -2}, 12);

  const auto begin = std::chrono::steady_clock::now();
  if (options.headless) {
    FlyHeadless(flight, fly.duration);
  } else {
    // In a window the flight runs in real time until it is closed or the duration has passed, in a
    // landscape window with the developer panel over it.
    engine::AppHostOptions hostOptions;
    hostOptions.title = "Tidefire - drone flight";
    hostOptions.width = 1280;
    hostOptions.height = 720;
    auto host = engine::AppHost::Create(flight.engine(), hostOptions);
    const DroneChaseCamera* chase = AttachDroneView(flight.engine(), flight.keys(), DroneViewKind::Flight, fly.view == "chase");
    const bool panel = AttachDronePanel(*host, flight, chase);
    long frames = 0;
    while (flight.engine().time().timeAsDouble() < fly.duration) {
      if (options.frames && frames >= *options.frames) break;
      // The screenshot of a counted run shows the window as seen, panel included.
      if (panel && options.frames && frames + 1 == *options.frames) host->KeepNextWindowFrame();
      if (!host->RunFrame()) break;
      ++frames;
    }
    // If the window closes or the duration passes after 7 of 10 frames, no window frame was kept,
    // and the ordinary screenshot is taken instead.
    const bool kept = panel && options.frames && frames == *options.frames;
    if (!options.screenshot.empty() &&
        !(kept ? host->SaveWindowShot(options.screenshot) : host->SaveScreenshot(options.screenshot))) {
      std::cerr << "tidefire: could not save the screenshot to " << options.screenshot << "\n";
      return 1;
    }
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

  if (!fly.record.empty()) {
    // The recorder was added through the spawn hook, so it is looked up on the drone itself. The
    // record is written before the figures are printed.
    auto* recorder = flight.drone(0)->GetComponent<drone::flightDataRecorder>();
    if (!recorder || !recorder->writeNow()) {
      std::cerr << "tidefire: could not write the flight record " << fly.record << "\n";
      return 1;
    }
  }
  const drone::flightTally& t = flight.tally(0);
  const double simulated = options.headless ? flight.simulatedSeconds() : flight.engine().time().timeAsDouble();
  // Guards against a division by zero on a run too short for the clock; 60 simulated seconds in
  // 0.5 s of wall time give 120.
  const double speed = wall > 0 ? simulated / wall : 0;
  const std::string json = fmt::format(
      "{{\n  \"route\": \"{}\",\n  \"duration_s\": {:.3f},\n  \"mean_distance_m\": {:.4f},\n"
      "  \"max_distance_m\": {:.4f},\n  \"max_distance_after_10s_m\": {:.4f},\n  \"min_height_m\": {:.4f},\n"
      "  \"seconds_below_1m\": {:.3f},\n  \"distance_made_m\": {:.3f},\n  \"sim_seconds_per_wall_second\": {:.1f}\n}}\n",
      fly.route, simulated, t.meanDistance(), t.maxDistance, t.maxDistanceAfterSettling,
      t.minHeight, t.secondsBelow1m, t.distanceMade, speed);
  std::cout << json;
  if (!fly.report.empty()) {
    // Takes the same steps as `WriteWhole`: write beside the target, flush, test, then rename.
    const std::string tmp = fly.report + ".tmp";
    {
      std::ofstream out(tmp, std::ios::trunc);
      out << json;
      out.flush();
      if (!out) {
        engine::Log::Error("[drone fly] Cannot write the report {}", fly.report);
        return 1;
      }
    }
    if (std::rename(tmp.c_str(), fly.report.c_str()) != 0) {
      engine::Log::Error("[drone fly] Cannot write the report {}", fly.report);
      return 1;
    }
  }
  return 0;
}

}  // namespace

// CLI11 keeps references to the option fields and writes them during parsing, after this function
// has returned. The struct is therefore shared, and the callbacks hold it alive. `run` is captured
// by reference and must outlive the parse.
void AddDroneCommand(CLI::App& cli, SubcommandRun& run) {
  auto* sub = cli.add_subcommand("drone", "The drone flight sandbox");
  // A bare `drone` is a parse error, so `run` is not left unset by it.
  sub->require_subcommand(1);
  auto fly = std::make_shared<FlyOptions>();
  auto* flyCmd = sub->add_subcommand("fly", "Fly a drone around the default circuit or hold a steered point");
  flyCmd->add_option("--route", fly->route, "circuit (default) or point")
      ->check(OneOf({"circuit", "point"}))
      ->type_name("ROUTE");
  flyCmd->add_option("--duration", fly->duration,
                     "Seconds of simulated flight (default 60, at most 1e9); a long flight shows its progress")
      ->check(PositiveNumber(kMaxDurationS, "seconds of simulated flight"))
      ->type_name("S");
  flyCmd->add_option("--report", fly->report, "Also write the tracking figures as JSON to this file")
      ->type_name("FILE");
  // The parser only checks that the file exists; `Fly` checks what it holds.
  flyCmd->add_option("--gains", fly->gains,
                     "Fly the gains record in the first data row of a table file (e.g. a run's BestGains.csv)")
      ->check(CLI::ExistingFile)
      ->type_name("FILE");
  flyCmd->add_option("--record", fly->record,
                     "Write the first drone's flight as a table file, a row per frame (time, position, route point, "
                     "offsets, rotor commands); at most 50000 rows")
      ->type_name("FILE");
  flyCmd->add_option("--view", fly->view, "In a window, the camera to start with: chase (default) or places")
      ->check(OneOf({"chase", "places"}))
      ->type_name("VIEW");
  // Called once this subcommand has been parsed. It only chooses the work, and nothing flies yet.
  flyCmd->parse_complete_callback([&run, fly] {
    run = [fly](const Options& options) { return Fly(options, *fly); };
  });

  auto* tune = sub->add_subcommand("tune", "Tune the flight controller's gains");
  tune->require_subcommand(1);
  // The nested commands receive the same `run` slot, so whichever one is parsed fills it in the
  // same way.
  AddTuneGeneticCommand(*tune, run);
  AddTuneTwiddleCommand(*tune, run);
  AddDronePlotCommand(*sub, run);

  auto explore = std::make_shared<ExploreOptions>();
  auto* exploreCmd = sub->add_subcommand("explore", "Let a drone explore a walled maze on its own and map it");
  exploreCmd->add_option("--maze", explore->maze, "Maze name in assets/mazes (default loop_and_dead_ends)");
  exploreCmd->add_option("--duration", explore->duration, "Most seconds of simulated flight (default 1200)")
      ->check(CLI::PositiveNumber);
  exploreCmd->add_option("--report", explore->report, "Also write the figures as JSON to this file");
  exploreCmd->add_option("--map", explore->map, "Also draw the explored map as MAP.png and MAP.svg");
  exploreCmd->parse_complete_callback([&run, explore] {
    run = [explore](const Options& options) { return Explore(options, *explore); };
  });
}

}  // namespace app::commands
