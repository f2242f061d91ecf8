#pragma once
// A fighter's balance: what keeps its ragdoll on its feet, and what a hit takes away.
//
// The joint drives only hold the bones relative to each other (the pose of the animation); nothing
// in them knows where up is, so on its own the ragdoll is a statue on two small soles that a lean
// or a push topples. The balance adds angular drives toward upright, held against the world: on
// the hips, which straightens the fighter, and on each sole standing on something, which keeps it
// flat so that the fighter's sway never rolls it onto an edge where it slips. They only ever
// straighten, never turn anything about the vertical, and act only while a sole stands on
// something (not in the air, not when carried).
//
// Their strength follows the fighter's poise. Every hit (a bullet, a crate's blast) spends as much
// poise as the impulse it brought; for a moment after it the drive holds at a share of its
// strength only (the stagger: the hips give way), then the poise comes back. Part of every hit is
// never regained (the wear), so that hits add up however far apart they come. A fighter whose
// poise runs out, or whose hips lean past the fall angle, has lost its balance: the drives let go
// for the rest of the level, the joints go slack and the ragdoll falls as the push and gravity
// take it. Its own recoil spends nothing, and moves its arm rather than the whole fighter.
#include <array>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/collision.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigidbody.h"

// The authored balance of a character template, at size 1 and mass scale 1 (the drive scales with
// the fighter's mass times its height, the poise with its mass).
struct BalanceSettings {
  float uprightSpring = 2000;  // N m per radian of lean
  float uprightDamper = 250;   // N m per rad/s
  float soleSpring = 300;      // each sole held flat on what it stands on, N m per radian
  float soleDamper = 10;       // N m per rad/s
  float poise = 60;            // N s of hits that empty a full balance
  float wear = 0.5f;           // share of each hit's impulse that the poise never regains
  float recoverDelay = 0.6f;   // s after the last hit before poise returns
  float staggerDrive = 0.5f;   // the drive's share of its strength until then: the hit sways the fighter
  float recoverRate = 40;      // N s of poise regained per second
  float fallAngle = 40;        // degrees of hips lean past which the balance is lost
  float lostDrive = 0.3f;      // the joints' drive once the balance is lost, as a share of theirs
  float kickScale = 1;         // a gun's kick is authored for a fighter of mass scale 1
};

// Tells the fighter's balance when a foot touches something outside the fighter.
class FighterFoot : public engine::ComponentBase<FighterFoot>, public engine::CollisionListener {
 public:
  void OnCollisionEnter(const engine::Collision& collision) override { Touch(collision); }
  void OnCollisionStay(const engine::Collision& collision) override { Touch(collision); }

 private:
  void Touch(const engine::Collision& collision);
};

class FighterBalance : public engine::ComponentBase<FighterBalance> {
 public:
  BalanceSettings settings;  // already scaled to this fighter
  // Every bone's body (hips first): a kick of one part is taken up by all of them.
  static constexpr int kBodies = 16;
  std::array<engine::Ref<engine::Rigidbody>, kBodies> bodies{};
  // The bones' joints and their drives at full strength: slackened once the balance is lost.
  static constexpr int kJoints = 15;
  std::array<engine::Ref<engine::ConfigurableJoint>, kJoints> joints{};
  std::array<engine::JointDrive, kJoints> drives{};
  // Joints to the world whose drives level the hips (index 0) and the soles (1 left, 2 right).
  static constexpr int kLevelled = 3;
  std::array<engine::Ref<engine::Rigidbody>, kLevelled> levelled{};
  std::array<engine::Ref<engine::ConfigurableJoint>, kLevelled> levellers{};

  // 1 at full poise, 0 once the balance is lost.
  float balance() const { return lost_ ? 0.0f : poiseLeft_ / (settings.poise > 0 ? settings.poise : 1.0f); }
  // The poise that can still come back: the full poise less the wear of the hits taken.
  float poiseCeiling() const { return settings.poise - worn_; }
  bool lost() const { return lost_; }
  // A sole stood on something a moment ago.
  bool supported() const { return supportSteps_[1] > 0 || supportSteps_[2] > 0; }

  // A hit that brought `impulse` (N s) to the fighter: spends that much poise.
  void TakeHit(engine::Vector3 impulse);
  // A kick of one part against the rest of the fighter (a gun's recoil in the hand): `part` takes
  // `impulse`, every body takes its share of the opposite, so that the part jerks back while the
  // fighter as a whole keeps its momentum. Spends no poise.
  void Kick(engine::Rigidbody& part, engine::Vector3 impulse);
  // Lets go of the balance for good (a throw that nothing should catch).
  void Lose();
  // Called by the feet: the sole of `body` touches the outside world in this step.
  void FootTouched(const engine::Rigidbody* body);

  void Start() override;
  // Sets the drive for the coming step from this step's state.
  void FixedUpdate() override;

 private:
  void ApplyDrive(int i, float strength);
  // Turns leveller `i` toward upright, keeping the heading its body has now.
  void Level(int i);

  float poiseLeft_ = 0;
  float worn_ = 0;
  float sinceHit_ = 1e9f;
  bool lost_ = false;
  bool started_ = false;
  std::array<bool, kLevelled> touched_{};   // the sole touched in this step (hips unused)
  std::array<int, kLevelled> supportSteps_{};  // steps the sole still counts as standing
  std::array<float, kLevelled> applied_{-1, -1, -1};
  // The levelled bodies' rotations when the fighter was set down (their joints' frames).
  std::array<engine::Quaternion, kLevelled> standRotations_{};
};
