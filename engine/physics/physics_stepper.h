#pragma once
// The one routine that advances physics in a running scene. The world never moves by itself (see
// physics_world.h): each fixed step, StepPhysics advances the engine's world by the fixed step
// times a scale, called from a component's FixedUpdate. Physics therefore moves at that
// component's place in update order: fixed updates before it see the poses of the last step,
// fixed updates after it the poses of this one, and the notifications of the step are sent from
// inside it.
//
// The game's root component calls it with the game's own physics time scale. Test and benchmark
// scenes without that root add a PhysicsStepper before anything else, which puts it where the root
// is in the game: first in update order. (The drone sandbox adds its stepper after its drones.)
#include "engine/core/component.h"

namespace engine {

class Engine;
class Scene;

// Advances the engine's physics world, when it has one, by exactly fixedDeltaTime * scale (a
// scale of 0 or less leaves it where it is).
void StepPhysics(Engine& engine, float scale = 1);

// Calls StepPhysics with `scale` on every fixed step.
class PhysicsStepper : public ComponentBase<PhysicsStepper> {
 public:
  float scale = 1;

  void FixedUpdate() override;
};

// An object "Physics" holding a PhysicsStepper, added to the scene now; call it before creating
// anything else so that physics steps first in the fixed step.
PhysicsStepper* AddPhysicsStepper(Scene& scene);

}  // namespace engine
