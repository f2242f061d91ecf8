/*
 * Runs the tap bot once a frame and turns the game's level flags into run figures. The hook in the
 * Events phase calls BeginFrame, which looks at the level state first and lets the bot act second;
 * the hook in the Render phase calls EndFrame, which records the frame's cost. Observe is a small
 * state machine over outcome_: it latches how a level went while the flags are up, then books that
 * result when the game manager's count of ended levels changes. The report and the summary only
 * read these tallies.
 */
#include "game/debug/autoplay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/data/data.h"
#include "game/flow/game_manager.h"

namespace {

// Steady time, so a change of the system clock cannot bend a measured span; only differences
// between two calls mean anything.
double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Reads the process's peak resident size in kB from Linux's status file and divides by 1024. Where
// that file cannot be opened, the loop never runs and the result is 0.
double PeakRssMb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
    std::string rest;
    std::getline(status, rest);
  }
  return 0;
}

// Nearest rank on a sorted copy, which leaves the caller's frame order alone. With 5 samples and p
// = 0.5 the index is 0.5 * 4 + 0.5 = 2.5, cut to 2, the middle one.
float Percentile(std::vector<float> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

}  // namespace

Autoplay::Autoplay(engine::Engine& engine, AutoplayOptions options)
    : engine_(engine), options_(options), bot_(engine, options_.profile) {
  wallStart_ = Now();
  // Touched now rather than as frames come in: reserved pages become resident only when first
  // written, and the run's memory would then grow by four bytes a frame for its first 262,144
  // frames, which a soak of the game's own memory would read as a leak.
  frameMs_.resize(1 << 18);
  // Clearing keeps the capacity, which EndFrame uses as its limit: later frames are still counted
  // but no longer timed, so the vector never reallocates.
  frameMs_.clear();
}

void Autoplay::BeginFrame() {
  frameStart_ = Now();
  Observe();
  // Checked after Observe, so the frame that books the last level already sends no further tap.
  if (!done()) bot_.Step();
}

void Autoplay::EndFrame() {
  ++frames_;
  if (frameMs_.size() < frameMs_.capacity()) frameMs_.push_back(static_cast<float>((Now() - frameStart_) * 1000.0));
  peakObjects_ = std::max(peakObjects_, engine_.scene().objectCount());
}

void Autoplay::Observe() {
  GameManager* gm = GameManager::instance();
  if (!gm || !gm->data()) return;
  LevelData& level = gm->data()->game.level;
  // Booked before a new level is looked at below, because outcome_ still belongs to the level that
  // ended.
  if (gm->levelsEnded() != seenEnded_) {
    seenEnded_ = gm->levelsEnded();
    ++levelsEnded_;
    const char* what = outcome_ == 1 ? "cleared" : outcome_ == 2 ? "failed" : outcome_ == 4 ? "timed out" : "retried";
    // Code 4 lands in the last branch too, so a timed-out level raises both retried_ and
    // timedOut_.
    if (outcome_ == 1) ++cleared_;
    else if (outcome_ == 2) ++failed_;
    else ++retried_;
    if (outcome_ == 4) ++timedOut_;
    const int index = gm->data()->user.level;
    engine::Log::Info("[Autoplay] level {} of {} {} (next index {})", levelsEnded_, options_.levels, what, index);
    if (options_.printLines)
      std::cout << "autoplay: level " << levelsEnded_ << " " << what << " (frames " << frames_ << ")" << std::endl;
    outcome_ = 0;
  }
  if (level.currentLevel.get() && level.currentLevel.get() != levelSeen_) {
    levelSeen_ = level.currentLevel.get();
    ++started_;
    const UserData& user = gm->data()->user;
    played_.push_back({user.level, user.gunTypes, user.gunType});
    outcome_ = 0;
    levelSeconds_ = 0;
  }
  // The first result seen sticks until the level is booked; if several flags are up in one frame,
  // cleared wins over failed and failed over retry.
  if (outcome_ == 0) {
    if (level.cleared) outcome_ = 1;
    else if (level.failed) outcome_ = 2;
    else if (level.retry) outcome_ = 3;
  }
  if (!level.currentLevel.get()) return;
  levelSeconds_ += engine_.time().deltaTime();
  if (outcome_ == 0 && options_.levelTimeLimit > 0 && levelSeconds_ > options_.levelTimeLimit && !done()) {
    engine::Log::Warning("[Autoplay] level {} (index {}) still running after {} s of game time: given up", started_,
                         gm->data()->user.level, options_.levelTimeLimit);
    level.retry = true;
    // Set along with the retry request, so that the next frame finds outcome_ taken and does not
    // relabel the level as a plain retry.
    outcome_ = 4;
  }
}

std::string Autoplay::ReportJson() const {
  nlohmann::json j;
  j["profile"] = options_.profile ? options_.profile->name : std::string("idle");
  j["levels_started"] = started_;
  j["levels_cleared"] = cleared_;
  j["levels_failed"] = failed_;
  j["levels_retried"] = retried_;
  j["levels_timed_out"] = timedOut_;
  j["cleared_share"] = clearedShare();
  j["taps"] = bot_.taps();
  j["frames"] = frames_;
  j["wall_seconds"] = Now() - wallStart_;
  j["frame_ms_median"] = Percentile(frameMs_, 0.5);
  j["frame_ms_p99"] = Percentile(frameMs_, 0.99);
  j["peak_objects"] = peakObjects_;
  j["peak_rss_mb"] = PeakRssMb();
  return j.dump(2);
}

bool Autoplay::WriteReport(const std::string& file) const {
  std::ofstream out(file);
  if (!out) return false;
  out << ReportJson() << "\n";
  return static_cast<bool>(out);
}

std::string Autoplay::Summary() const {
  char buf[128];
  std::snprintf(buf, sizeof buf, "autoplay: cleared %d of %d levels (%.1f %%)", cleared_, levelsEnded_,
                clearedShare() * 100.0);
  return buf;
}

std::shared_ptr<Autoplay> InstallAutoplay(engine::Engine& engine, const AutoplayOptions& options) {
  auto bot = std::make_shared<Autoplay>(engine, options);
  engine.Provide<Autoplay>(bot);
  // The hooks hold a plain pointer, so the bot must stay alive for as long as the engine runs
  // them.
  Autoplay* raw = bot.get();
  engine.AddHook(engine::FramePhase::Events, [raw] { raw->BeginFrame(); });
  engine.AddHook(engine::FramePhase::Render, [raw] { raw->EndFrame(); });
  return bot;
}

std::shared_ptr<Autoplay> InstallAutoplay(engine::Engine& engine, int levels) {
  AutoplayOptions o;
  o.levels = levels;
  // Without a profile the options would describe the idle control, which never taps.
  o.profile = HumanProfile::Named("expert");
  return InstallAutoplay(engine, o);
}
