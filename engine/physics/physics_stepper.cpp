/*
 * Looks up the engine's physics world anew on each call, so without one nothing steps, and
 * multiplies the fixed step by the scale: 0.02 s at 0.5 advances 0.01 s.
 */
#include "engine/physics/physics_stepper.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"

namespace engine {

void StepPhysics(Engine& engine, float scale) {
  if (PhysicsWorld* world = engine.Get<PhysicsWorld>()) world->Simulate(engine.time().fixedDeltaTime() * scale);
}

void PhysicsStepper::FixedUpdate() { StepPhysics(engine(), scale); }

PhysicsStepper* AddPhysicsStepper(Scene& scene) {
  return scene.CreateGameObject("Physics")->AddComponent<PhysicsStepper>();
}

}  // namespace engine
