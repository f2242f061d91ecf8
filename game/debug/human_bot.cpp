#include "game/debug/human_bot.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input_state.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "game/camera/camera_manager.h"
#include "game/combat/player.h"
#include "game/data/data.h"
#include "game/flow/game_manager.h"

namespace {

// The width the profiles' aim errors are stated for.
constexpr float kReferenceWidthPx = 540;
// How often the bot redraws a tap that would land on a screen control before letting the moment pass.
constexpr int kAimTries = 3;

// The point a person aims at: the middle of the body, a little above the hips.
engine::Vector3 BodyCentre(const Player& p) { return p.rigidbody()->position() + engine::Vector3{0, 0.25f, 0}; }

}  // namespace

std::optional<HumanProfile> HumanProfile::Named(const std::string& name) {
  // docs/balance.md gives the reasons for every figure; they are fixed, not tuned to levels.
  HumanProfile p;
  p.name = name;
  if (name == "novice") {
    p.reactionMeanS = 0.60f;
    p.reactionSpreadS = 0.15f;
    p.aimErrorPx = 28;
    p.tapsPerSecond = 2;
    p.lapseChance = 0.15f;
  } else if (name == "average") {
    p.reactionMeanS = 0.40f;
    p.reactionSpreadS = 0.10f;
    p.aimErrorPx = 20;
    p.tapsPerSecond = 3;
    p.lapseChance = 0.08f;
  } else if (name == "expert") {
    p.reactionMeanS = 0.25f;
    p.reactionSpreadS = 0.05f;
    p.aimErrorPx = 12;
    p.tapsPerSecond = 5;
    p.lapseChance = 0.03f;
  } else {
    return std::nullopt;
  }
  p.pressS = 0.1f;
  return p;
}

const std::vector<std::string>& HumanProfile::Names() {
  static const std::vector<std::string> names{"novice", "average", "expert"};
  return names;
}

HumanBot::HumanBot(engine::Engine& engine, std::optional<HumanProfile> profile)
    : engine_(engine), profile_(std::move(profile)) {
  // Room for every enemy of a level, so that a step allocates nothing for what it sees.
  constexpr std::size_t kEnemies = 64;
  seen_.reserve(kEnemies);
  visible_.reserve(kEnemies);
}

bool HumanBot::PlayOpen() const {
  GameManager* gm = GameManager::instance();
  if (!gm || !gm->data() || !gm->camera() || !gm->camera()->mainCamera()) return false;
  const Data& data = *gm->data();
  const LevelData& level = data.game.level;
  return level.loop() && level.effectEnabled && !data.game.process.interstitial && !data.game.process.nextLevel &&
         engine_.time().timeScale() > 0;
}

void HumanBot::ForgetLevel() {
  seen_.clear();
  target_ = nullptr;
  lostAt_ = -1e9;
  levelTaps_ = 0;
}

double HumanBot::DrawLogNormal(double mean, double spread) {
  if (mean <= 0) return 0;
  if (spread <= 0) return mean;
  // The log-normal law with this mean and standard deviation.
  const double s2 = std::log(1.0 + (spread * spread) / (mean * mean));
  const double mu = std::log(mean) - s2 / 2;
  return std::exp(mu + std::sqrt(s2) * static_cast<double>(engine_.random().Gaussian()));
}

void HumanBot::Release() {
  if (auto* input = engine_.Get<engine::InputState>()) input->InjectTouch(0, lastTap_, engine::TouchPhase::Ended);
  pressed_ = false;
}

void HumanBot::Step() {
  const double now = engine_.time().realtimeSinceStartupAsDouble();
  if (pressed_ && now >= releaseAt_) Release();

  GameManager* gm = GameManager::instance();
  if (!gm || !gm->data()) return;
  const LevelData& level = gm->data()->game.level;
  if (level.currentLevel.get() != level_) {
    level_ = level.currentLevel.get();
    ForgetLevel();
  }
  if (!profile_) return;  // the idle control
  if (!PlayOpen()) {
    // What a person saw before a pause is seen afresh after it.
    seen_.clear();
    target_ = nullptr;
    return;
  }

  // The enemies on the screen now, each with the moment it came into view.
  const engine::Camera& camera = *gm->camera()->mainCamera();
  const engine::Screen& screen = engine::Screen::Of(engine_);
  const float width = static_cast<float>(screen.width()), height = static_cast<float>(screen.height());
  visible_.clear();
  for (const auto& ref : level.enemies) {
    const Player* enemy = ref.get();
    if (!enemy || enemy->isKilled() || !enemy->rigidbody()) continue;
    const engine::Vector3 at = camera.WorldToScreenPoint(BodyCentre(*enemy));
    if (at.z <= 0 || at.x < 0 || at.y < 0 || at.x >= width || at.y >= height) continue;
    double since = now;
    for (const Seen& s : seen_)
      if (s.enemy == enemy) since = s.since;
    visible_.push_back({enemy, since});
  }
  seen_.swap(visible_);

  // Keep the target while it is in view; otherwise turn to the one seen longest.
  if (target_ && std::none_of(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.enemy == target_; })) {
    target_ = nullptr;
    lostAt_ = now;
  }
  if (!target_ && !seen_.empty()) {
    const Seen& first = *std::min_element(seen_.begin(), seen_.end(),
                                          [](const Seen& a, const Seen& b) { return a.since < b.since; });
    target_ = first.enemy;
    readyAt_ = std::max(first.since, lostAt_) + DrawLogNormal(profile_->reactionMeanS, profile_->reactionSpreadS);
  }
  if (!target_ || pressed_ || now < readyAt_ || now < nextTapAt_) return;

  const HumanProfile& p = *profile_;
  const double interval = p.tapsPerSecond > 0 ? 1.0 / p.tapsPerSecond : 1.0;
  nextTapAt_ = now + DrawLogNormal(interval, 0.2 * interval);
  engine::Random& random = engine_.random();
  if (random.value() < p.lapseChance) return;  // the moment passes

  // The finger lands off the body centre; a person does not press a screen control to hit an
  // enemy behind it, and tries another spot of the body instead.
  const engine::Vector3 centre = camera.WorldToScreenPoint(BodyCentre(*target_));
  const float sigma = p.aimErrorPx * width / kReferenceWidthPx;
  engine::EventSystem* events = engine_.Get<engine::EventSystem>();
  for (int attempt = 0; attempt < kAimTries; ++attempt) {
    const engine::Vector2 pos{std::clamp(centre.x + sigma * random.Gaussian(), 0.0f, width - 1),
                              std::clamp(centre.y + sigma * random.Gaussian(), 0.0f, height - 1)};
    if (events) {
      engine::PointerEventData probe;
      probe.position = pos;
      events->RaycastAll(probe, hits_);
      if (!hits_.empty() && dynamic_cast<engine::GraphicRaycaster*>(hits_.front().module.get())) continue;
    }
    auto* input = engine_.Get<engine::InputState>();
    if (!input) return;
    input->InjectTouch(0, pos, engine::TouchPhase::Began);
    lastTap_ = pos;
    pressed_ = true;
    releaseAt_ = now + p.pressS;
    ++taps_;
    ++levelTaps_;
    return;
  }
}
