/*
 * Connects the tuner to simulated flights. run steps the manager; when a step asks for an
 * experiment, startExperiment merely queues the gains and seeds, and run then flies every route
 * through fly on the pool and feeds the scores back before the next step. This goes on until the
 * manager finishes or asks for one experiment more than the settings allow. The manager is used
 * from the calling thread alone; a pool thread fills just its own flight slot.
 */
#include "game/drone/twiddle/twiddle_run.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_stepper.h"
#include "game/drone/drone_settings.h"
#include "game/drone/flight_scene.h"
#include "game/drone/lab/data_saver.h"
#include "game/drone/lab/thread_pool.h"
#include "game/drone/line_drawer.h"
#include "game/drone/polyline.h"
#include "game/drone/rotor.h"
#include "game/drone/twiddle/twiddle_behaviour.h"
#include "game/drone/twiddle/twiddle_settings.h"

namespace drone {

namespace {

constexpr float kFrame = 0.02f;  // one fixed step a frame
constexpr float kRouteSpacing = 75;

// Keeps the report of the one drone of a world.
class twiddleRelay : public engine::ComponentBase<twiddleRelay, OptimizationManager> {
 public:
  void setExperimentResult(float f, bool natural) override {
    fitness = f;
    naturalDeath = natural;
    // Ends the frame loop in fly.
    reported = true;
  }
  float fitness = 0;
  bool naturalDeath = false;
  bool reported = false;
};

engine::GameObject* BuildTwiddleDroneTemplate(engine::Scene& scene) {
  engine::GameObject* tpl = BuildDroneTemplate(scene, Airframe{}, nullptr, nullptr);
  scene.Destroy(tpl->GetComponent<dronePilot>());
  scene.Destroy(tpl->GetComponent<flightTally>());
  scene.Destroy(tpl->GetComponent<lineDrawer>());
  scene.Destroy(tpl->GetComponent<polyline>());
  // Flushed here so that the removed components are gone before SpawnDrone copies the template.
  scene.FlushDestroyed();
  for (rotor* r : tpl->GetComponentsInChildren<rotor>(true)) r->animationActivated = false;
  // Left disabled in the template; fly gives the copy its gains and manager before it calls
  // activeDrone.
  tpl->AddComponent<twiddleBehaviour>()->set_enabled(false);
  return tpl;
}

std::string Quoted(float v) { return formatNumber(v); }

// Written beside and renamed over, so that a reader never sees half a file.
void WriteWhole(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose flushes the buffer, so a write error may show up here first. It stands before the && so
  // that the file is closed even when fwrite failed.
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) engine::Log::Error("[twiddle] cannot write {}", path);
}

}  // namespace

// The manager just stores the pointer to this run and calls nothing through it until run() starts.
// settings_ is declared before folder_, so it is filled when folder_ reads it. Throws on a missing
// results folder, an unknown route name or an empty route list.
twiddleRun::twiddleRun(twiddleRunSettings settings)
    : settings_(std::move(settings)), manager_(*this), folder_(settings_.resultsDirectory) {
  if (settings_.resultsDirectory.empty()) throw std::invalid_argument("twiddle run: no results folder");
  for (const std::string& name : settings_.routes) {
    const routeTemplate* r = findRouteTemplate(name);
    if (!r) throw std::invalid_argument("twiddle run: no route template \"" + name + "\" (known: " + routeTemplateNames() + ")");
    routes_.push_back(r);
  }
  if (routes_.empty()) throw std::invalid_argument("twiddle run: no route template");
  // A seed taken from the clock is not recorded: the result copies the setting, so the summary
  // then shows null.
  random_.seed(settings_.seed.value_or(static_cast<std::uint32_t>(
      std::chrono::steady_clock::now().time_since_epoch().count())));
  pool_ = std::make_unique<threadPool>(settings_.threads);
  manager_.startingTime = settings_.startingTime;
  manager_.maxExpTime = settings_.maxExpTime;
  manager_.step = settings_.step;
  manager_.myVals = settings_.p;
  manager_.potencialChanges = settings_.dp;
  // An empty p brings in the default steps as well, replacing any dp that was given.
  if (manager_.myVals.empty()) defaultStart(manager_.myVals, manager_.potencialChanges);
  manager_.folder = settings_.folder;
  manager_.autoSave = true;
  if (!settings_.gainsFrom.empty()) {
    std::string name = settings_.gainsFrom;
    // readTable appends ".csv" to a full path, so an ending given by the caller has to go first.
    if (name.size() > 4 && name.ends_with(".csv")) name.resize(name.size() - 4);
    manager_.PathFileToRead = name;
    manager_.readFile = true;
  }
}

// Defined here, where threadPool is a complete type, as unique_ptr needs for deleting it.
twiddleRun::~twiddleRun() = default;

void twiddleRun::defaultStart(std::vector<float>& p, std::vector<float>& dp) {
  const GainsRecord g = droneSettings::defaultGains();
  p.assign(g.begin(), g.end());
  dp.resize(p.size());
  // A gain of 4 gets a step of 0.4. A gain of 0 gets a step of 0, which the manager skips as too
  // small, so it stays 0.
  for (size_t k = 0; k < p.size(); ++k) dp[k] = 0.1f * p[k];
  dp[21] = 0;
}

// Called from inside manager_.Update(), so it leaves the flying to run. Drawing the seeds here,
// and not in the pool's threads, keeps their order independent of thread timing.
void twiddleRun::startExperiment(const std::vector<float>& p) {
  pending_ = true;
  pendingGains_ = p;
  // Each drone's generator is seeded from the manager's stream as it is placed, in route order.
  pendingSeeds_.clear();
  for (size_t k = 0; k < routes_.size(); ++k) pendingSeeds_.push_back(static_cast<std::uint32_t>(random_()));
}

std::optional<std::vector<std::vector<float>>> twiddleRun::readTable(const std::string& name) {
  // The leading '/' is the test inFolder uses too: a full path is read as it is, other names
  // within the results folder.
  const std::optional<TwoRows> rows =
      !name.empty() && name.front() == '/' ? dataReader::readPath(name + ".csv") : dataReader::readFile(folder_, name);
  if (!rows) return std::nullopt;
  return std::vector<std::vector<float>>{(*rows)[0], (*rows)[1]};
}

void twiddleRun::writeTable(const std::string& name, const std::vector<std::string>& attributes,
                            const std::vector<std::vector<float>>& rows) {
  dataSaver saver(folder_, name, attributes);
  for (const std::vector<float>& row : rows) saver.addLine(row);
  saver.saveOnFile();
}

// Runs on pool threads, each call in an engine of its own. The shared timelimit it reads holds
// still meanwhile, since the manager's next Update comes after all flights.
twiddleRun::flight twiddleRun::fly(const routeTemplate& route, engine::Vector3 at, const std::vector<float>& p,
                                   std::uint32_t seed) {
  engine::EngineOptions o;
  o.seeded = true;
  o.seed = seed;
  o.fixedDeltaTime = kFrame;
  o.simulatedClock = true;
  engine::Engine world(o);
  SetUpFlightWorld(world);
  engine::Scene& scene = world.scene();
  engine::GameObject* circuit = BuildCircuitTemplate(scene, route.markers);
  engine::GameObject* tpl = BuildTwiddleDroneTemplate(scene);
  auto* relay = scene.CreateGameObject("twiddleManager")->AddComponent<twiddleRelay>();
  engine::GameObject* drone = SpawnDrone(scene, *tpl, at);
  auto* individual = drone->GetComponent<twiddleBehaviour>();
  individual->setKeys(p, *circuit);
  individual->father = relay;
  relay->activeDrone(*individual);
  engine::AddPhysicsStepper(scene);
  flight f;
  // The lifetime bounds the flight; a few frames more let the report happen.
  const long most = static_cast<long>((twiddleSettings::timelimit + 1) / kFrame) + 10;
  for (long frame = 0; frame < most && !relay->reported; ++frame) world.Frame(kFrame);
  // If no report came, the relay's initial values stand: score 0, counted as killed.
  f.fitness = relay->fitness;
  f.naturalDeath = relay->naturalDeath;
  f.seconds = world.time().timeAsDouble();
  return f;
}

twiddleRunResult twiddleRun::run(const std::function<void(const twiddleRunProgress&)>& progress) {
  const auto begin = std::chrono::steady_clock::now();
  twiddleRunResult result;
  result.threads = pool_->threads();
  result.seed = settings_.seed;
  manager_.Start();
  float best = 0;
  int flown = 0;
  // One manager frame at a time; an experiment it starts is flown before its next frame.
  for (long frame = 0; !manager_.finished; ++frame) {
    manager_.Update();
    if (!pending_) continue;
    // Tested when a further experiment is asked for, so the manager has already judged the last
    // one flown and adapted its steps. With experiments = 0 nothing flies and no BestGains table
    // is written.
    if (flown == settings_.experiments) break;
    pending_ = false;
    std::vector<flight> flights(routes_.size());
    pool_->forEach(routes_.size(), [&](size_t k) {
      const engine::Vector3 at = settings_.position + engine::Vector3{0, 0, kRouteSpacing * static_cast<float>(k)};
      flights[k] = fly(*routes_[k], at, pendingGains_, pendingSeeds_[k]);
    });
    double longest = 0;
    // Reported after all flights have ended and in route order, so the manager needs no lock and
    // the float sum does not depend on which drone finished first.
    for (const flight& f : flights) {
      manager_.setExperimentResult(f.fitness, f.naturalDeath);
      // Flights of 20 s and 12 s add 32 to droneSeconds but 20 to simSeconds, as they fly side by
      // side.
      result.droneSeconds += f.seconds;
      if (f.seconds > longest) longest = f.seconds;
    }
    result.simSeconds += longest;
    ++flown;
    // The last report above completed the experiment, so the newest trend entry is its score.
    const float score = manager_.trend().back();
    result.scores.push_back(score);
    // The first score is taken whatever its value, and a tie keeps the earlier record. This best
    // is separate from the manager's bestFitness, which each new baseline overwrites.
    if (flown == 1 || score > best) {
      best = score;
      result.bestGains = pendingGains_;
    }
    result.bestFitness.push_back(best);
    // The next Update writes the trend, so the file keeps up with the run.
    manager_.save = true;
    if (progress)
      progress({flown, settings_.experiments, best,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count()});
  }
  result.ended = manager_.finished;
  manager_.writeTrend();
  if (!result.bestGains.empty()) {
    std::vector<std::string> attributes;
    for (size_t k = 1; k <= result.bestGains.size(); ++k) attributes.push_back("Attr" + std::to_string(k));
    // Row 2: the steps the tuner had reached, so that the file seeds a further run.
    std::vector<float> steps = manager_.potencialChanges;
    // Makes both rows equally long, even if more steps than values were supplied.
    steps.resize(result.bestGains.size(), 0.0f);
    writeTable("BestGains", attributes, {result.bestGains, steps});
  }
  result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  WriteWhole(folder_.directory() + "/summary.json", summaryJson(result));
  return result;
}

std::string twiddleRun::summaryJson(const twiddleRunResult& r) {
  auto list = [](const std::vector<float>& v) {
    std::string out = "[";
    for (size_t k = 0; k < v.size(); ++k) out += (k ? ", " : "") + Quoted(v[k]);
    return out + "]";
  };
  // Doubled braces print as single ones. best_fitness is the list of best scores so far, one per
  // experiment, not a single number.
  return fmt::format(
      "{{\n  \"tuner\": \"twiddle\",\n  \"seed\": {},\n  \"threads\": {},\n  \"experiments\": {},\n"
      "  \"best_fitness\": {},\n  \"scores\": {},\n  \"best_gains\": {},\n  \"ended\": {},\n"
      "  \"sim_seconds\": {:.3f},\n  \"drone_seconds\": {:.3f},\n  \"wall_seconds\": {:.3f}\n}}\n",
      r.seed ? std::to_string(*r.seed) : "null", r.threads, r.scores.size(), list(r.bestFitness), list(r.scores),
      list(r.bestGains), r.ended ? "true" : "false", r.simSeconds, r.droneSeconds, r.wallSeconds);
}

}  // namespace drone
