#pragma once
// The Bullet world behind PhysicsWorld, set up so that a step allocates nothing once the world has
// seen its busiest moment:
// - the per-pair objects Bullet makes when two shapes start to overlap (collision algorithms and
//   persistent manifolds) come from the collision configuration's pools, sized by kPairPoolSize;
// - the list of predictive contacts that continuous (swept) bodies make at each step keeps its
//   storage from one step to the next, where btDiscreteDynamicsWorld gives it back every step.
// Everything else is btDiscreteDynamicsWorld's own: the results are the same, step for step.
#include <btBulletDynamicsCommon.h>

namespace engine {

// Pairs whose algorithm and manifold the pools hold before Bullet falls back to the heap.
inline constexpr int kPairPoolSize = 4096;

btDefaultCollisionConstructionInfo PooledCollisionInfo();

class SteadyDynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void createPredictiveContacts(btScalar timeStep) override;
};

}  // namespace engine
