#pragma once
// The fighters' bodies: a 16-bone humanoid ragdoll of simple shapes (hips, spine, chest, head,
// upper and lower arms, hands, upper and lower legs, feet) named after the humanoid bones, with a
// driven joint on every bone but the hips, a CopyRotation on each of those following the bone of
// the same name in a plain animated skeleton built beside it. Built at the character's origin (feet
// on y = 0, facing +z), arms hanging, in the bind pose of the animation clips.
#include <array>
#include <memory>

#include "engine/animation/animator.h"
#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "game/combat/fighter_balance.h"

struct FighterBodyOptions {
  float size = 1;        // scales every length
  float massScale = 1;   // scales every mass (and the drives with it)
  float spring = 2000;   // drive spring at size 1 and mass scale 1
  float damper = 40;
  BalanceSettings balance;  // at size 1 and mass scale 1
  float footFriction = 2.0f;  // the soles grip
  float bodyFriction = 0.1f;  // everything else slides: a fallen fighter is not held by its clothes
  std::shared_ptr<engine::Material> skin;  // on every body part
};

inline constexpr int kFighterBones = 16;

struct FighterBody {
  engine::Animator* body = nullptr;    // on the physical skeleton's root
  engine::Animator* source = nullptr;  // on the animated skeleton's root
  std::array<engine::GameObject*, kFighterBones> bones{};
  FighterBalance* balance = nullptr;  // on the root
};

// Builds the physical body under `root` (an object named "Body"), its animation source (named
// "AnimationSource") and, on `root`, the balance that keeps it standing.
FighterBody BuildFighterBody(engine::GameObject* root, const FighterBodyOptions& options);
