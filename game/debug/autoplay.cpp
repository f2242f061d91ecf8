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
#include "engine/physics/rigidbody.h"
#include "engine/platform/input_state.h"
#include "engine/render/camera.h"
#include "game/camera/camera_manager.h"
#include "game/combat/player.h"
#include "game/data/data.h"
#include "game/flow/game_manager.h"

namespace {

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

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

float Percentile(std::vector<float> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

}  // namespace

Autoplay::Autoplay(engine::Engine& engine, AutoplayOptions options) : engine_(engine), options_(options) {
  wallStart_ = Now();
  frameMs_.reserve(1 << 18);
}

void Autoplay::BeginFrame() {
  frameStart_ = Now();
  Observe();
  if (!done()) Tap();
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
  if (gm->levelsEnded() != seenEnded_) {
    seenEnded_ = gm->levelsEnded();
    ++levelsEnded_;
    const char* what = outcome_ == 1 ? "cleared" : outcome_ == 2 ? "failed" : "retried";
    if (outcome_ == 1) ++cleared_;
    else if (outcome_ == 2) ++failed_;
    else ++retried_;
    const int index = gm->data()->user.level;
    engine::Log::Info("[Autoplay] level {} of {} {} (next index {})", levelsEnded_, options_.levels, what, index);
    if (options_.printLines)
      std::cout << "autoplay: level " << levelsEnded_ << " " << what << " (frames " << frames_ << ")" << std::endl;
    outcome_ = 0;
  }
  if (level.currentLevel.get() && level.currentLevel.get() != levelSeen_) {
    levelSeen_ = level.currentLevel.get();
    ++started_;
    outcome_ = 0;
  }
  if (outcome_ == 0) {
    if (level.cleared) outcome_ = 1;
    else if (level.failed) outcome_ = 2;
    else if (level.retry) outcome_ = 3;
  }
}

void Autoplay::Tap() {
  auto* input = engine_.Get<engine::InputState>();
  GameManager* gm = GameManager::instance();
  if (!input || !gm || !gm->data() || !gm->camera() || !gm->camera()->mainCamera()) return;
  if (pressed_) {
    input->InjectTouch(0, input->touchCount() ? input->GetTouch(0).position : engine::Vector2{}, engine::TouchPhase::Ended);
    pressed_ = false;
    return;
  }
  const Data& data = *gm->data();
  const LevelData& level = data.game.level;
  untilTap_ -= engine_.time().unscaledDeltaTime();
  if (untilTap_ > 0) return;
  if (!level.loop() || !level.effectEnabled || data.game.process.interstitial || engine_.time().timeScale() <= 0) return;
  // The first living enemy in the list, aimed at the middle of its body.
  Player* target = nullptr;
  for (const auto& e : level.enemies)
    if (Player* p = e.get(); p && !p->isKilled() && p->rigidbody()) {
      target = p;
      break;
    }
  if (!target) return;
  engine::Random& r = engine_.random();
  untilTap_ = options_.tapInterval * r.Range(0.7f, 1.3f);
  engine::Vector3 at = target->rigidbody()->position() + engine::Vector3{0, 0.25f, 0};
  engine::Vector3 screen = gm->camera()->mainCamera()->WorldToScreenPoint(at);
  if (screen.z <= 0) return;
  // A finger is not exact: a few pixels off.
  engine::Vector2 pos{screen.x + r.Range(-4.0f, 4.0f), screen.y + r.Range(-4.0f, 4.0f)};
  input->InjectTouch(0, pos, engine::TouchPhase::Began);
  pressed_ = true;
}

std::string Autoplay::ReportJson() const {
  nlohmann::json j;
  j["levels_started"] = started_;
  j["levels_cleared"] = cleared_;
  j["levels_failed"] = failed_;
  j["levels_retried"] = retried_;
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
  Autoplay* raw = bot.get();
  engine.AddHook(engine::FramePhase::Events, [raw] { raw->BeginFrame(); });
  engine.AddHook(engine::FramePhase::Render, [raw] { raw->EndFrame(); });
  return bot;
}

std::shared_ptr<Autoplay> InstallAutoplay(engine::Engine& engine, int levels) {
  AutoplayOptions o;
  o.levels = levels;
  return InstallAutoplay(engine, o);
}
