/*
 * Tunes drone gains generation by generation on the calling thread and writes the result files.
 * While the manager's step is -1, stretch() lets the pool fly many frames ahead and then replays
 * the notes frame by frame; in other steps serialFrame() advances manager and individuals one
 * frame at a time. Both paths pass reports through deliver(), end lives with finish() and advance
 * frame_, the clock that place() stamps on newborns. The worlds outlive a generation and are
 * handed out again, in the same order, once all its individuals have finished.
 */
#include "game/drone/lab/genetic_run.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/drone/lab/data_saver.h"
#include "game/drone/lab/thread_pool.h"
#include "game/drone/lab/tuning_world.h"

namespace drone {

namespace {
// The individuals' worlds.
struct placedWorld {
  // Held by pointer, so that a world keeps its address when the vector of placedWorld grows and
  // moves its elements.
  std::unique_ptr<tuningWorld> world;
  long bornFrame = 0;
  bool finished = false;
  bool told = false;
  bool captured = false;
  std::vector<float> genome;  // as handed over at birth (a mutation included)
  int id = 0;
};
}  // namespace

class geneticRun::host final : public populationHost {
 public:
  host(geneticRun& run) : run_(run) {}

  // The k-th individual of a generation lives in world k, made once and used again: which world an
  // individual gets depends only on its place, never on the threads.
  geneticBehaviour* place(engine::Vector3 position, geneticFather&, std::uint32_t seed) override {
    bool allFinished = true;
    for (std::size_t k = 0; k < placed; ++k)
      if (!worlds[k].finished) allFinished = false;
    // The first birth after a generation has ended starts again at world 0. That newborn is
    // unfinished, so the births after it find allFinished false and take worlds 1, 2 and so on.
    if (allFinished) placed = 0;
    if (placed == worlds.size()) {
      placedWorld fresh;
      fresh.world = std::make_unique<tuningWorld>(*run_.route_, run_.settings_.genes, position, seed, *run_.manager_);
      worlds.push_back(std::move(fresh));
    } else {
      worlds[placed].world->rebirth(position, seed);
    }
    placedWorld& w = worlds[placed++];
    // serialFrame() skips a world until frame_ has passed this value: an individual born in frame
    // 7 first flies in frame 8.
    w.bornFrame = run_.frame_;
    w.finished = false;
    w.told = false;
    w.captured = false;
    return w.world->individual();
  }
  engine::GameObject& routeTemplateFor(geneticBehaviour& individual) override {
    for (placedWorld& w : worlds)
      if (w.world && w.world->individual() == &individual) return w.world->routeTemplateObject();
    // Needs at least one world, so the first place() must have come before.
    return worlds.back().world->routeTemplateObject();
  }
  int aliveCount() override {
    int n = 0;
    for (std::size_t k = 0; k < placed; ++k)
      if (!worlds[k].finished) ++n;
    return n;
  }
  void tellAliveToReport() override {
    for (std::size_t k = 0; k < placed; ++k) {
      placedWorld& w = worlds[k];
      if (w.finished) continue;
      // told serves the replay of frames already flown, the flag on the individual any flight
      // still to come.
      w.told = true;
      if (geneticBehaviour* ge = w.world->individual()) ge->fatherSayIHaveToSendMyData = true;
    }
  }

  std::vector<placedWorld> worlds;
  std::size_t placed = 0;  // worlds of the current generation

 private:
  geneticRun& run_;
};

geneticRun::geneticRun(geneticRunSettings settings) : settings_(std::move(settings)) {
  route_ = findRouteTemplate(settings_.route);
  // An unknown route name falls back to the first template.
  if (!route_) route_ = &routeTemplates().front();
  managerEngine_ = std::make_unique<engine::Engine>();
  host_ = std::make_unique<host>(*this);
  pool_ = std::make_unique<threadPool>(settings_.threads < 1 ? 1 : settings_.threads);
  engine::GameObject* o = managerEngine_->scene().CreateGameObject("GAmanager");
  manager_ = o->AddComponent<GAmanager>();
  manager_->set_enabled(false);  // driven by run(), not by the manager engine's frames
  manager_->host = host_.get();
  manager_->results = ResultsFolder(settings_.resultsDirectory);
  manager_->valsAlphas = settings_.genes.valsAlphas;
  manager_->settings.timelimit = settings_.firstLifetime;
  manager_->settings.maxTime = settings_.maxTime;
  manager_->folder = "genetic";
  manager_->autoSave = true;
  manager_->saveAfterEachGeneration = true;
  if (!settings_.gainsFrom.empty()) {
    manager_->readFile = true;
    manager_->exactPathToRead = settings_.gainsFrom;
  }
  if (settings_.seed) manager_->seedWith(*settings_.seed);
}

geneticRun::~geneticRun() {
  // The worlds go before the manager they point to.
  host_->worlds.clear();
}

// Stores one individual's report for frame note of its last flight. If it reported by itself in
// that frame, the relay holds the finished record and perhaps a life row. If the manager told it
// during a replay, it has already flown on, so the record is rebuilt from the age and fitness
// noted for that frame and the genome kept by Capture().
void geneticRun::deliver(std::size_t index, int note, bool told) {
  placedWorld& w = host_->worlds[index];
  individualRelay& relay = w.world->relay();
  if (relay.reportNote == note && relay.report) {
    manager_->storeRecord(*relay.report);
    if (relay.lifeRow) manager_->addDataToDs(*relay.lifeRow);
  } else if (told) {
    // Told to report in this frame: what it would have reported after this frame's tests.
    const individualRelay::frameNote& n = relay.notes[static_cast<std::size_t>(note)];
    geneticRecord r;
    r.genome = w.genome;
    r.fitness = n.fitness;
    r.id = w.id;
    manager_->storeRecord(r);
    if (GeneticSettings::hasToBeSaved(w.id)) {
      const float row[2] = {n.age, n.fitness};
      manager_->addDataToDs(row);
    }
  }
}

void geneticRun::finish(std::size_t index) {
  placedWorld& w = host_->worlds[index];
  w.finished = true;
}

namespace {
// Counts the calling thread's processor time, not its waiting, so two readings may be subtracted
// only if the same thread took both.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Copies genome and id before the first flight, because the individual may be gone when its report
// has to be rebuilt. This happens once per life; place() clears the flag.
void Capture(placedWorld& w) {
  if (w.captured || !w.world) return;
  if (geneticBehaviour* ge = w.world->individual()) {
    w.genome = ge->myVals;
    w.id = ge->getID();
  }
  w.captured = true;
}
}  // namespace

void geneticRun::serialFrame() {
  manager_->frame();
  for (std::size_t i = 0; i < host_->placed; ++i) {
    placedWorld& w = host_->worlds[i];
    if (w.finished || w.bornFrame >= frame_) continue;
    Capture(w);
    if (w.world->fly(1) == 0) continue;
    droneSeconds_ += tuningWorld::kFrame;
    individualRelay& relay = w.world->relay();
    // Tested before individualGone, because a reporting individual leaves its scene too and its
    // record would otherwise be lost.
    if (relay.reportNote == 0 || w.told) {
      deliver(i, 0, w.told);
      finish(i);
    } else if (relay.individualGone) {
      finish(i);
    }
  }
  ++frame_;
}

// Flies first and settles afterwards: each unfinished individual gets up to stretchFrames frames,
// and the second half replays them as if they had happened together. With 100 frames, an
// individual told at g = 40 reports the figures of note 40, and what it flew in frames 41 to 99 is
// dropped.
void geneticRun::stretch() {
  std::vector<std::size_t> flying;
  for (std::size_t i = 0; i < host_->placed; ++i)
    if (!host_->worlds[i].finished) {
      Capture(host_->worlds[i]);
      flying.push_back(i);
    }
  const int frames = settings_.stretchFrames;
  const std::thread::id caller = std::this_thread::get_id();
  cpu_.assign(flying.size(), 0.0);
  // A vector of bool would pack neighbouring elements into shared bytes, and jobs writing them
  // from different threads would race; a char per job keeps the writes apart.
  onCaller_.assign(flying.size(), 0);
  pool_->forEach(flying.size(), [&](std::size_t k) {
    const double start = ThreadCpuSeconds();
    host_->worlds[flying[k]].world->fly(frames);
    cpu_[k] = ThreadCpuSeconds() - start;
    onCaller_[k] = std::this_thread::get_id() == caller;
  });
  for (std::size_t k = 0; k < flying.size(); ++k) {
    jobsCpu_ += cpu_[k];
    if (onCaller_[k]) jobsCpuOnMain_ += cpu_[k];
  }

  for (int g = 0; g < frames; ++g) {
    // The manager goes first, so an individual it tells to report in frame g is delivered in that
    // same g below.
    manager_->frame();
    for (std::size_t i : flying) {
      placedWorld& w = host_->worlds[i];
      if (w.finished) continue;
      individualRelay& relay = w.world->relay();
      if (g >= static_cast<int>(relay.notes.size())) continue;
      droneSeconds_ += tuningWorld::kFrame;
      // The end of the notes ends the life only if the individual is gone. With 37 notes and no
      // report it is finished at g = 36, without a record.
      const bool last = g == static_cast<int>(relay.notes.size()) - 1 && relay.individualGone;
      if (w.told || relay.reportNote == g) {
        deliver(i, g, w.told);
        finish(i);
      } else if (last) {
        finish(i);
      }
    }
    ++frame_;
    if (manager_->step != -1) break;
  }
}

geneticRunResult geneticRun::run(const std::function<void(const geneticRunProgress&)>& progress) {
  const auto begin = std::chrono::steady_clock::now();
  const double cpuBegin = ThreadCpuSeconds();
  std::error_code ec;
  std::filesystem::create_directories(settings_.resultsDirectory, ec);
  geneticRunResult result;
  result.threads = pool_->threads();
  result.seed = settings_.seed;
  manager_->startUp();
  frame_ = 1;  // start-up was frame 0; the first generation flies from frame 1
  result.started = manager_->step != -2;
  std::size_t noted = 0;
  while (result.started) {
    // A full history alone does not stop the run; the step must also have reached 3 or 4.
    const bool done = static_cast<int>(manager_->history.size()) >= settings_.generations &&
                      (manager_->step == 3 || manager_->step == 4);
    if (done) break;
    if (manager_->step == -1)
      stretch();
    else
      serialFrame();
    if (manager_->history.size() > noted) {
      noted = manager_->history.size();
      if (progress) {
        geneticRunProgress p;
        p.generation = static_cast<int>(noted);
        p.generations = settings_.generations;
        p.bestSoFar = manager_->bestEver ? manager_->bestEver->fitness : std::nanf("");
        p.elapsedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        progress(p);
      }
    }
  }
  if (manager_->ds) manager_->ds->saveOnFile();
  manager_->save = false;
  result.generations = manager_->history;
  if (manager_->bestEver) {
    result.bestGains = manager_->bestEver->genome;
    result.bestFitness = manager_->bestEver->fitness;
  }
  result.simSeconds = static_cast<double>(frame_) * tuningWorld::kFrame;
  result.droneSeconds = droneSeconds_;
  result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  result.parallelCpuSeconds = jobsCpu_;
  // Jobs the pool ran on this thread are already counted in jobsCpu_, so they are taken out here.
  // Of 10 s on this thread with 4 s of flying, 6 s remain.
  result.serialCpuSeconds = ThreadCpuSeconds() - cpuBegin - jobsCpuOnMain_;
  if (result.started) {
    writeBestGains(result);
    const std::string path = settings_.resultsDirectory + "/summary.json";
    std::string text = summaryJson(result);
    // Written beside and renamed over.
    const std::string tmp = path + ".tmp";
    if (std::FILE* f = std::fopen(tmp.c_str(), "wb")) {
      const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
      // fclose stands first so that the file is closed even after a short write. It can fail by
      // itself when buffered bytes cannot be written out.
      if (std::fclose(f) == 0 && ok) {
        if (std::rename(tmp.c_str(), path.c_str()) != 0) engine::Log::Error("[genetic] cannot write {}", path);
      } else {
        engine::Log::Error("[genetic] cannot write {}", path);
      }
    } else {
      engine::Log::Error("[genetic] cannot write {}", path);
    }
  }
  return result;
}

void geneticRun::writeBestGains(const geneticRunResult& r) const {
  if (r.bestGains.empty()) return;
  std::vector<std::string> names;
  std::vector<float> changes;
  for (std::size_t k = 0; k < r.bestGains.size(); ++k) {
    names.push_back("Attr" + std::to_string(k + 1));
    const float alpha = k < settings_.genes.valsAlphas.size() ? settings_.genes.valsAlphas[k] : 0.0f;
    // A gain of 2 with an alpha of 0.5 gets the range |2 * 0.5| / 5 = 0.2, so a run seeded from
    // this file draws that gene between 1.8 and 2.2. A gain without an alpha gets range 0.
    changes.push_back(std::fabs(r.bestGains[k] * alpha) / 5);
  }
  // Row 1: the best genome; row 2: small change ranges, so that the file seeds a further run.
  dataSaver best(ResultsFolder(settings_.resultsDirectory), "BestGains", names);
  best.addLine(r.bestGains);
  best.addLine(changes);
  best.saveOnFile();
}

namespace {
// JSON has no NaN or infinity, so such values become null.
std::string Number(float v) { return std::isfinite(v) ? formatNumber(v) : "null"; }
std::string Seconds(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", v);
  return buffer;
}
}  // namespace

std::string geneticRun::summaryJson(const geneticRunResult& r) {
  // Builds one array from the figure that field selects. A generation without reports gives null,
  // which keeps every later entry at its own generation's place.
  auto list = [](const std::vector<generationFigures>& g, float generationFigures::*field) {
    std::string out = "[";
    for (std::size_t k = 0; k < g.size(); ++k) {
      out += k ? ", " : "";
      out += g[k].reports > 0 ? Number(g[k].*field) : "null";
    }
    return out + "]";
  };
  std::string gains = "[";
  for (std::size_t k = 0; k < r.bestGains.size(); ++k) gains += (k ? ", " : "") + Number(r.bestGains[k]);
  gains += "]";
  std::string out = "{\n";
  out += "  \"tuner\": \"genetic\",\n";
  out += "  \"seed\": " + (r.seed ? std::to_string(*r.seed) : std::string("null")) + ",\n";
  out += "  \"threads\": " + std::to_string(r.threads) + ",\n";
  out += "  \"generations\": " + std::to_string(r.generations.size()) + ",\n";
  out += "  \"best_fitness\": " + list(r.generations, &generationFigures::best) + ",\n";
  out += "  \"median_fitness\": " + list(r.generations, &generationFigures::median) + ",\n";
  out += "  \"worst_fitness\": " + list(r.generations, &generationFigures::worst) + ",\n";
  out += "  \"best_gains\": " + gains + ",\n";
  out += "  \"sim_seconds\": " + Seconds(r.simSeconds) + ",\n";
  out += "  \"drone_seconds\": " + Seconds(r.droneSeconds) + ",\n";
  out += "  \"wall_seconds\": " + Seconds(r.wallSeconds) + "\n";
  out += "}\n";
  return out;
}

}  // namespace drone
