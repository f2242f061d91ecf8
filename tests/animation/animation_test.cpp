// The animator's states, sampling and bone lookup, the look-at constraint, and the shipped controller.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/animation/animator.h"
#include "engine/animation/look_at_constraint.h"
#include "engine/core/engine.h"

using namespace engine;

namespace {

// Wave turns the hand about y from 0 to 90 degrees in one second; Hold has a single key at 30
// degrees about z. The different axes show which clip was sampled. Curves find their bone by
// object name.
std::shared_ptr<AnimatorController> TwoStates() {
  auto c = std::make_shared<AnimatorController>();
  auto wave = std::make_shared<AnimationClip>();
  wave->name = "Wave";
  wave->length = 1;
  wave->curves.push_back({"RightHand", {{0, Quaternion::identity()}, {1, Quaternion::Euler(0, 90, 0)}}, {}});
  auto hold = std::make_shared<AnimationClip>();
  hold->name = "Hold";
  hold->length = 2;
  hold->loop = false;
  hold->curves.push_back({"RightHand", {{0, Quaternion::Euler(0, 0, 30)}}, {}});
  c->states = {{"Wave", wave, 1}, {"Hold", hold, 1}};
  c->defaultState = "Wave";
  return c;
}

TEST(Animator, PlaysStatesContinuesTheCurrentOneAndSamplesBones) {
  Engine eng;
  GameObject* root = eng.scene().CreateGameObject("Body");
  // The hand lies two levels below the animator, so the bone lookup has to search all the way down
  // and not just the direct children.
  GameObject* hand = eng.scene().CreateGameObject("RightHand", eng.scene().CreateGameObject("Arm", root->transform())->transform());
  auto* anim = root->AddComponent<Animator>();
  anim->set_runtimeAnimatorController(TwoStates());
  EXPECT_EQ(anim->currentStateName(), "Wave");
  EXPECT_EQ(anim->GetBoneTransform(HumanBodyBones::RightHand), hand->transform());
  EXPECT_EQ(anim->GetBoneTransform(HumanBodyBones::Hips), nullptr);
  // 25 * 0.02 = 0.5 s of a one-second clip: normalized time 0.5 and half of 90 degrees, 45.
  for (int i = 0; i < 25; ++i) eng.Frame(0.02f);  // 0.5 s
  EXPECT_NEAR(anim->normalizedTime(), 0.5f, 1e-4);
  EXPECT_NEAR(hand->transform()->localEulerAngles().y, 45, 0.5) << "half-way between the keys";
  anim->Play("Wave");
  EXPECT_NEAR(anim->normalizedTime(), 0.5f, 1e-4) << "asking for the playing state continues it";
  anim->Play("Hold");
  EXPECT_EQ(anim->normalizedTime(), 0);
  eng.Frame(0.02f);
  // A curve with one key gives that pose at whatever time it is sampled.
  EXPECT_NEAR(hand->transform()->localEulerAngles().z, 30, 1e-3);
  // An unknown name is ignored and the current state stays.
  anim->Play("NoSuchState");
  EXPECT_EQ(anim->currentStateName(), "Hold");
}

// The constraint takes effect during a frame, so every change here is followed by one before the
// result is read.
TEST(LookAtConstraint, TurnsForwardToTheSourcesThenAppliesTheOffset) {
  Engine eng;
  GameObject* aim = eng.scene().CreateGameObject("aim");
  aim->transform()->set_position({10, 0, 0});
  GameObject* hand = eng.scene().CreateGameObject("hand");
  auto* c = hand->AddComponent<LookAtConstraint>();
  c->AddSource({aim->transform(), 1});
  eng.Frame(0.02f);
  EXPECT_NEAR(hand->transform()->forward().z, 1, 1e-5) << "inactive: untouched";
  c->constraintActive = true;
  eng.Frame(0.02f);
  // The source lies along +x, so forward turns from +z to +x. A further 90 degrees about y then
  // takes it to -z.
  EXPECT_NEAR(hand->transform()->forward().x, 1, 1e-5);
  c->rotationOffset = {0, 90, 0};
  eng.Frame(0.02f);
  EXPECT_NEAR(hand->transform()->forward().z, -1, 1e-4) << "the offset turns further after looking";
}

TEST(ShippedAnimations, PlayerControllerHasTheSixStates) {
  const char* env = std::getenv("TIDEFIRE_ASSETS");
  // The environment variable overrides the built-in folder; set but empty, it counts as unset.
  auto c = LoadAnimatorController(std::string(env && *env ? env : TIDEFIRE_SOURCE_ASSETS) + "/Animations/PlayerAnimation.json");
  for (const char* s : {"Idle", "HangingIdle", "Victory", "Falling", "Fall", "Hit"}) EXPECT_NE(c->Find(s), nullptr) << s;
  EXPECT_EQ(c->defaultState, "Idle");
}

}  // namespace
