#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include <fmt/format.h>

#include "app/commands/option_checks.h"
#include "app/commands/subcommands.h"
#include "app/drone_panel.h"
#include "app/drone_view.h"
#include "app/progress_line.h"
#include "app/run_setup.h"
#include "engine/core/engine.h"
#include "engine/platform/app_host.h"
#include "engine/core/log.h"
#include "game/drone/drone_flight.h"

namespace app::commands {

namespace {

struct FlyOptions {
  std::string route = "circuit";
  double duration = 60;
  std::string report;
  std::string view = "chase";
};

// The longest flight asked for: about 32 simulated years.
constexpr double kMaxDurationS = 1e9;

// Flies headless to `duration`, a simulated second at a time, so that a long flight can say how far
// it has come.
void FlyHeadless(drone::droneFlight& flight, double duration) {
  ProgressLine progress("drone fly");
  while (flight.simulatedSeconds() < duration - 1e-9) {
    flight.Run(std::min(1.0, duration - flight.simulatedSeconds()));
    progress.Show(flight.simulatedSeconds(), duration, "simulated s");
  }
  progress.Finish();
}

int Fly(const Options& options, const FlyOptions& fly) {
  if (!PrepareDataFolder(options, "tidefire_drone.log")) return 1;
  drone::FlightSettings settings;
  settings.circuit = fly.route == "circuit";
  settings.dataDir = options.dataDir;
  settings.seeded = options.seed.has_value();
  settings.seed = options.seed.value_or(0);
  settings.animateRotors = !options.headless;
  drone::droneFlight flight(settings);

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
    const DroneChaseCamera* chase = AttachDroneView(flight.engine(), flight.keys(), fly.view == "chase");
    const bool panel = AttachDronePanel(*host, flight, chase);
    long frames = 0;
    while (flight.engine().time().timeAsDouble() < fly.duration) {
      if (options.frames && frames >= *options.frames) break;
      // The screenshot of a counted run shows the window as seen, panel included.
      if (panel && options.frames && frames + 1 == *options.frames) host->KeepNextWindowFrame();
      if (!host->RunFrame()) break;
      ++frames;
    }
    const bool kept = panel && options.frames && frames == *options.frames;
    if (!options.screenshot.empty() &&
        !(kept ? host->SaveWindowShot(options.screenshot) : host->SaveScreenshot(options.screenshot))) {
      std::cerr << "tidefire: could not save the screenshot to " << options.screenshot << "\n";
      return 1;
    }
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

  const drone::flightTally& t = flight.tally(0);
  const double simulated = options.headless ? flight.simulatedSeconds() : flight.engine().time().timeAsDouble();
  const double speed = wall > 0 ? simulated / wall : 0;
  const std::string json = fmt::format(
      "{{\n  \"route\": \"{}\",\n  \"duration_s\": {:.3f},\n  \"mean_distance_m\": {:.4f},\n"
      "  \"max_distance_m\": {:.4f},\n  \"max_distance_after_10s_m\": {:.4f},\n  \"min_height_m\": {:.4f},\n"
      "  \"seconds_below_1m\": {:.3f},\n  \"distance_made_m\": {:.3f},\n  \"sim_seconds_per_wall_second\": {:.1f}\n}}\n",
      fly.route, simulated, t.meanDistance(), t.maxDistance, t.maxDistanceAfterSettling,
      t.minHeight, t.secondsBelow1m, t.distanceMade, speed);
  std::cout << json;
  if (!fly.report.empty()) {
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

void AddDroneCommand(CLI::App& cli, SubcommandRun& run) {
  auto* sub = cli.add_subcommand("drone", "The drone flight sandbox");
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
  flyCmd->add_option("--view", fly->view, "In a window, the camera to start with: chase (default) or places")
      ->check(OneOf({"chase", "places"}))
      ->type_name("VIEW");
  flyCmd->parse_complete_callback([&run, fly] {
    run = [fly](const Options& options) { return Fly(options, *fly); };
  });
}

}  // namespace app::commands
