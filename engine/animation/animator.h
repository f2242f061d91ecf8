#pragma once
// Plays the named states of a controller on a skeleton of named bones. Each frame (scaled time)
// the current state's clip is sampled and written to the local rotations of the bones it names.
// Humanoid bones are found through a map from body part to bone name.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace engine {

enum class HumanBodyBones {
  Hips, Spine, Chest, Head,
  LeftUpperArm, LeftLowerArm, LeftHand, RightUpperArm, RightLowerArm, RightHand,
  LeftUpperLeg, LeftLowerLeg, LeftFoot, RightUpperLeg, RightLowerLeg, RightFoot,
  Count
};

class Animator : public ComponentBase<Animator> {
 public:
  Animator();
  Animator(const Animator& other);

  // Bone names per body part; the defaults name the bones "Hips", "Spine", ..., "RightFoot".
  std::array<std::string, static_cast<size_t>(HumanBodyBones::Count)> avatar;
  float speed = 1;

  const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const { return controller_; }
  // Binds the controller's curves to the bones below this object and starts its default state.
  void set_runtimeAnimatorController(std::shared_ptr<const AnimatorController> controller);

  // Plays `state` from its start, or keeps playing it when it is already the current state.
  // An unknown state is logged and ignored.
  void Play(const std::string& state);
  const std::string& currentStateName() const;
  // Time in the current state divided by its clip length (grows past 1 for looping clips).
  float normalizedTime() const;
  Transform* GetBoneTransform(HumanBodyBones bone) const;

  // Samples the current state at the current time now (Update does this every frame).
  void Evaluate();
  void Update() override;

 private:
  struct Binding {
    const BoneCurve* curve;
    Transform* bone;
  };
  void Bind();

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<std::vector<Binding>> bindings_;  // per state, built once per controller
  int state_ = -1;
  float time_ = 0;
};

}  // namespace engine
