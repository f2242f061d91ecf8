#pragma once
// One way of running a benchmark scene: through our physics layer, or on Bullet directly.
#include <vector>

#include "bench/physics/scene_plan.h"

namespace physbench {

// Where a body starts: the pose of its object as the scene places it.
struct StartPose {
  Vector3 position;
  Quaternion rotation;
};

class Side {
 public:
  virtual ~Side() = default;
  // Applies the plan's inputs for `step` (shots, restacking, blasts, joint targets, balance), then
  // advances the world by one step.
  void Step(int step) {
    Inputs(step);
    Advance();
  }
  virtual void Inputs(int step) = 0;
  virtual void Advance() = 0;
  // Centres of mass of every body, three floats each, in one order for both sides: blocks, then
  // ragdoll bones, then the bullets in flight from the oldest.
  virtual void CentresOfMass(std::vector<float>& out) const = 0;
  // Bodies that are awake now (not sleeping).
  virtual int AwakeBodies() const = 0;
};

}  // namespace physbench
