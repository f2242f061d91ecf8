#pragma once
// The Bullet world behind PhysicsWorld, set up so that a step allocates nothing once the world has
// seen its busiest moment:
// - the per-pair objects Bullet makes when two shapes start to overlap (collision algorithms and
//   persistent manifolds) come from the collision configuration's pools, sized by kPairPoolSize;
// - the list of predictive contacts that continuous (swept) bodies make at each step keeps its
//   storage from one step to the next, where btDiscreteDynamicsWorld gives it back every step;
// - the solver's lists of bodies and rows start with room for the busiest steps of play, and the
//   island finder's list of objects with room for kIslandObjects.
// - with more than one solver thread, the step's islands are solved on that many threads at once
//   (IslandSolver), with the same results as on one.
// Everything else is btDiscreteDynamicsWorld's own: the results are the same, step for step.
#include <btBulletDynamicsCommon.h>

#include "engine/physics/island_solver.h"

namespace engine {

// Pairs whose algorithm and manifold the pools hold before Bullet falls back to the heap.
inline constexpr int kPairPoolSize = 4096;

btDefaultCollisionConstructionInfo PooledCollisionInfo();

// Bodies of one group of islands that the solver's working list holds before it grows, and rows
// of each kind: contacts, joints, and contact friction (two directions a contact at most).
inline constexpr int kSolverBodies = 256;
inline constexpr int kSolverContactRows = 1024;
inline constexpr int kSolverJointRows = 1024;
inline constexpr int kSolverJoints = 256;

class SteadySolver : public btSequentialImpulseConstraintSolver {
 public:
  SteadySolver() {
    m_tmpSolverBodyPool.reserve(kSolverBodies);
    m_tmpSolverContactConstraintPool.reserve(kSolverContactRows);
    m_tmpSolverContactFrictionConstraintPool.reserve(2 * kSolverContactRows);
    m_tmpSolverNonContactConstraintPool.reserve(kSolverJointRows);
    m_tmpConstraintSizesPool.reserve(kSolverJoints);
    m_orderTmpConstraintPool.reserve(kSolverContactRows);
    m_orderFrictionConstraintPool.reserve(2 * kSolverContactRows);
    m_orderNonContactConstraintPool.reserve(kSolverJointRows);
  }
};

// Collision objects the island finder's list holds before it grows.
inline constexpr int kIslandObjects = 4096;

class SteadyDynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  SteadyDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                      btCollisionConfiguration* configuration);

  // Threads solving a step's islands, the stepping thread included (1 to kMaxSolverThreads).
  int solverThreads() const { return islands_.threads(); }
  void set_solverThreads(int n) { islands_.set_threads(n); }
  // Wakes the solver threads ahead of a step.
  void AlertSolverThreads() { islands_.Alert(); }

  void solveConstraints(btContactSolverInfo& info) override;

 protected:
  void createPredictiveContacts(btScalar timeStep) override;

 private:
  IslandSolver islands_;
};

}  // namespace engine
