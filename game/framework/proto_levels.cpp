/*
 * Runs three levels on one pattern: Update moves the level's values by frame time and writes them
 * to the transforms, while a press works on those values, not on the transforms. Win and Lose
 * record the result, which stops the motion and blocks further presses, and then report it to the
 * manager. The bar and the block already move before play starts, since their updates check only
 * the result.
 */
#include "game/framework/proto_levels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/math/quaternion.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/tween/tweens.h"
#include "game/framework/manager.h"

namespace proto {

namespace {
using State = Corvalen::Draftwell::Manager::State;
constexpr engine::Color kWinColor{0.30f, 0.85f, 0.40f, 1};
constexpr engine::Color kLoseColor{0.95f, 0.28f, 0.25f, 1};

void Tint(engine::MeshRenderer* r, engine::Color c) {
  if (!r) return;
  if (engine::Material* m = r->material()) m->set_color(c);
}
}  // namespace

bool ProtoLevel::Playing() const {
  const Corvalen::Draftwell::Manager* m = manager();
  return result_ == 0 && m && m->state == State::Game;
}

void ProtoLevel::Win() {
  // Recorded before the report, so whatever the manager starts in response already sees the level
  // as decided; Lose keeps the same order.
  result_ = 1;
  if (auto* m = manager()) m->GameOver();
}

void ProtoLevel::Lose() {
  result_ = -1;
  if (auto* m = manager()) m->Failed();
}

// ---- SwingStopLevel ----

float SwingStopLevel::angle() const {
  // With amplitude 62 and period 1.7, the bar hangs straight down at 0 seconds, reaches 62 degrees
  // at 0.425 and is back at 0 at 0.85.
  return amplitude * std::sin(2 * std::numbers::pi_v<float> * swingTime / period);
}

void SwingStopLevel::Update() {
  if (result_ == 0) swingTime += engine().time().deltaTime();
  if (engine::Transform* p = pivot.get()) p->set_localRotation(engine::Quaternion::Euler(0, 0, angle()));
}

void SwingStopLevel::OnMainButtonDown(engine::PointerEventData&) {
  if (!Playing()) return;
  const bool inZone = std::fabs(angle()) <= zoneHalfAngle;
  Tint(barRenderer.get(), inZone ? kWinColor : kLoseColor);
  if (engine::Transform* p = pivot.get()) engine::Tweens::PunchScale(p, {0.12f, 0.12f, 0}, 0.3f, 6);
  if (inZone) Win();
  else Lose();
}

// ---- OverlapTapLevel ----

void OverlapTapLevel::Update() {
  if (result_ == 0) {
    blockX += direction * speed * engine().time().deltaTime();
    if (blockX > range) {
      // Reflects the overshoot instead of clamping it: with range 3.4, a block at 3.6 goes to 3.2.
      // One bounce a frame is enough while a step is shorter than twice the range.
      blockX = 2 * range - blockX;
      direction = -1;
    } else if (blockX < -range) {
      blockX = -2 * range - blockX;
      direction = 1;
    }
  }
  if (engine::Transform* b = block.get()) {
    engine::Vector3 p = b->localPosition();
    p.x = blockX;
    b->set_localPosition(p);
  }
}

void OverlapTapLevel::OnMainButtonDown(engine::PointerEventData&) {
  if (!Playing()) return;
  // The edges count as hits: with target 1.6 and tolerance 0.4, the block wins from about 1.2 to
  // 2.0.
  const bool hit = std::fabs(blockX - targetX) <= tolerance;
  Tint(blockRenderer.get(), hit ? kWinColor : kLoseColor);
  if (engine::Transform* b = block.get()) engine::Tweens::PunchScale(b, {0.25f, 0.25f, 0}, 0.35f, 6);
  if (hit) Win();
  else Lose();
}

// ---- TapFillLevel ----

void TapFillLevel::Show() {
  if (engine::Transform* f = fillBar.get()) {
    // The small minimum keeps the scale above zero when the gauge is empty.
    const float w = std::max(0.001f, fill * gaugeLength);
    f->set_localScale({w, f->localScale().y, f->localScale().z});
    // Moving the centre as the width changes keeps the left end fixed: at length 6 and fill 0.5,
    // the width is 3 and the centre -1.5, so a unit-wide bar spans -3 to 0.
    f->set_localPosition({-gaugeLength * 0.5f + w * 0.5f, f->localPosition().y, f->localPosition().z});
  }
  if (engine::Transform* t = timerBar.get()) {
    // Clamped because the last frame can carry elapsed past the limit.
    const float left = std::clamp(1 - elapsed / timeLimit, 0.0f, 1.0f);
    const float w = std::max(0.001f, left * gaugeLength);
    t->set_localScale({w, t->localScale().y, t->localScale().z});
    t->set_localPosition({-gaugeLength * 0.5f + w * 0.5f, t->localPosition().y, t->localPosition().z});
  }
}

void TapFillLevel::Update() {
  if (Playing()) {
    const float dt = engine().time().deltaTime();
    elapsed += dt;
    // At 0.2 a second, one tap's 0.125 drains in 0.625 seconds, so slower tapping gains nothing.
    fill = std::max(0.0f, fill - drainPerSecond * dt);
    if (elapsed >= timeLimit) Lose();
  }
  Show();
}

void TapFillLevel::OnMainButtonDown(engine::PointerEventData&) {
  if (!Playing()) return;
  // Capped so the bar never outgrows the gauge; it is drawn before Win so that the full gauge
  // shows.
  fill = std::min(1.0f, fill + perTap);
  Show();
  if (fill >= 1) Win();
}

}  // namespace proto
