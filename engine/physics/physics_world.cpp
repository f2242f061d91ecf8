#include "engine/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

namespace engine {

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
  impl_->world.setGravity(btVector3(0, -9.81f, 0));
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Simulate(float step) {
  if (step <= 0) return;
  impl_->world.stepSimulation(step, 0, step);
  simulatedTime_ += step;
  ++stepCount_;
}

Vector3 PhysicsWorld::gravity() const {
  btVector3 g = impl_->world.getGravity();
  return {static_cast<float>(g.x()), static_cast<float>(g.y()), static_cast<float>(g.z())};
}

void PhysicsWorld::set_gravity(Vector3 g) { impl_->world.setGravity(btVector3(g.x, g.y, g.z)); }

int PhysicsWorld::solverIterations() const { return impl_->world.getSolverInfo().m_numIterations; }

void PhysicsWorld::set_solverIterations(int n) { impl_->world.getSolverInfo().m_numIterations = n; }

btDiscreteDynamicsWorld& PhysicsWorld::bullet() { return impl_->world; }

}  // namespace engine
