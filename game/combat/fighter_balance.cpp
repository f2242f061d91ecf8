/*
 * Runs the balance as a cycle per physics step: the feet mark their contacts through FootTouched,
 * then FixedUpdate turns the marks into support counters, checks the lean, lets poise return and
 * sets the strength and target of each drive. TakeHit spends poise between those steps and may end
 * in Lose. Nothing here clears lost_, and once it is set FixedUpdate returns before it reaches the
 * drives.
 */
#include "game/combat/fighter_balance.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace {
// Steps a sole counts as standing after it last touched, so that a sole rocking on its edge does
// not switch the balance on and off.
constexpr int kSupportSteps = 5;
constexpr float kNoCap = 3.402823e+38f;
}  // namespace

void FighterFoot::Touch(const engine::Collision& collision) {
  FighterBalance* mine = GetComponentInParent<FighterBalance>();
  if (!mine) return;
  engine::GameObject* other = collision.gameObject();
  if (other && other->GetComponentInParent<FighterBalance>() == mine) return;  // its own body
  mine->FootTouched(GetComponent<engine::Rigidbody>());
}

void FighterBalance::Start() {
  poiseLeft_ = settings.poise;
  for (int i = 0; i < kLevelled; ++i)
    if (engine::Rigidbody* b = levelled[static_cast<size_t>(i)].get()) standRotations_[static_cast<size_t>(i)] = b->rotation();
  // Without a hips body at this point, FixedUpdate does nothing.
  started_ = levelled[0].get() != nullptr;
}

void FighterBalance::FootTouched(const engine::Rigidbody* body) {
  for (int i = 1; i < kLevelled; ++i)
    if (body && levelled[static_cast<size_t>(i)].get() == body) touched_[static_cast<size_t>(i)] = true;
}

void FighterBalance::TakeHit(engine::Vector3 impulse) {
  if (lost_) return;
  const float spent = impulse.magnitude();
  poiseLeft_ -= spent;
  // Wear lowers the ceiling, not the poise itself: with poise 60 and wear 0.5, a hit of 20 leaves
  // 40, which can climb back to 50.
  worn_ = std::min(settings.poise, worn_ + spent * settings.wear);
  sinceHit_ = 0;
  if (poiseLeft_ <= 0) Lose();
}

void FighterBalance::Kick(engine::Rigidbody& part, engine::Vector3 impulse) {
  impulse *= settings.kickScale;
  float total = 0;
  for (const auto& b : bodies)
    if (const engine::Rigidbody* rb = b.get()) total += rb->mass();
  part.AddForce(impulse, engine::ForceMode::Impulse);
  // The shares below divide by the total mass, so it must be above zero.
  if (total <= 0) return;
  for (const auto& b : bodies)
    if (engine::Rigidbody* rb = b.get()) rb->AddForce(impulse * (-rb->mass() / total), engine::ForceMode::Impulse);
}

void FighterBalance::Lose() {
  if (lost_) return;
  lost_ = true;
  poiseLeft_ = 0;
  for (int i = 0; i < kLevelled; ++i) ApplyDrive(i, 0);
  for (int i = 0; i < kJoints; ++i)
    if (engine::ConfigurableJoint* j = joints[static_cast<size_t>(i)].get()) {
      // Scales a copy of the full-strength drive, leaving the stored one as it was.
      engine::JointDrive d = drives[static_cast<size_t>(i)];
      d.positionSpring *= settings.lostDrive;
      d.positionDamper *= settings.lostDrive;
      j->set_slerpDrive(d);
    }
}

void FighterBalance::ApplyDrive(int i, float strength) {
  engine::ConfigurableJoint* joint = levellers[static_cast<size_t>(i)].get();
  float& applied = applied_[static_cast<size_t>(i)];
  // Skips changes too small to matter; applied_ starts at -1 so that even a first strength of 0 is
  // sent.
  if (!joint || std::fabs(strength - applied) < 1e-3f) return;
  applied = strength;
  const float spring = i == 0 ? settings.uprightSpring : settings.soleSpring;
  const float damper = i == 0 ? settings.uprightDamper : settings.soleDamper;
  joint->set_slerpDrive({spring * strength, damper * strength, kNoCap});
}

void FighterBalance::Level(int i) {
  engine::ConfigurableJoint* joint = levellers[static_cast<size_t>(i)].get();
  engine::Rigidbody* body = levelled[static_cast<size_t>(i)].get();
  if (!joint || !body) return;
  // The drive turns the body toward (its rotation when set down) * target^-1; the target that
  // straightens it keeps the heading it has now.
  const engine::Quaternion now = body->rotation();
  const engine::Vector3 up = now * engine::Vector3::up();
  const engine::Quaternion straight = engine::Quaternion::FromToRotation(up, engine::Vector3::up()) * now;
  // Put into the formula above, the stand rotation cancels out and leaves exactly `straight`.
  joint->set_targetRotation(engine::Quaternion::Inverse(straight) * standRotations_[static_cast<size_t>(i)]);
}

void FighterBalance::FixedUpdate() {
  engine::Rigidbody* h = levelled[0].get();
  if (!started_ || !h) return;
  const float dt = engine().time().fixedDeltaTime();
  for (int i = 1; i < kLevelled; ++i) {
    const auto k = static_cast<size_t>(i);
    if (touched_[k])
      supportSteps_[k] = kSupportSteps;
    else if (supportSteps_[k] > 0)
      --supportSteps_[k];
    // Cleared each step, so a sole must be reported again to stay at the full count.
    touched_[k] = false;
  }

  const engine::Vector3 up = h->rotation() * engine::Vector3::up();
  // Rounding can push up.y just past 1, where acos gives NaN and the fall test would never pass.
  const float lean = std::acos(std::clamp(up.y, -1.0f, 1.0f)) * engine::kRad2Deg;
  if (!lost_ && lean > settings.fallAngle) Lose();
  if (lost_) return;

  sinceHit_ += dt;
  if (sinceHit_ > settings.recoverDelay) poiseLeft_ = std::min(poiseCeiling(), poiseLeft_ + settings.recoverRate * dt);

  // In the air (thrown, carried, or the block gone from under it) nothing holds the fighter up.
  const float staggered = sinceHit_ < settings.recoverDelay ? settings.staggerDrive : 1.0f;
  // With 40 of 60 poise left and a stagger share of 0.5, the strength is about 0.33.
  const float strength = supported() ? balance() * staggered : 0.0f;
  for (int i = 0; i < kLevelled; ++i) {
    // The hips are held if either sole has support, but a lifted sole's own drive goes to zero.
    const bool standing = i == 0 || supportSteps_[static_cast<size_t>(i)] > 0;
    ApplyDrive(i, standing ? strength : 0.0f);
    if (standing && strength > 0) Level(i);
  }
}
