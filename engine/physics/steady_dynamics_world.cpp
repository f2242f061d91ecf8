#include "engine/physics/steady_dynamics_world.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

namespace engine {

btDefaultCollisionConstructionInfo PooledCollisionInfo() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = kPairPoolSize;
  info.m_defaultMaxCollisionAlgorithmPoolSize = kPairPoolSize;
  return info;
}

SteadyDynamicsWorld::SteadyDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                         btConstraintSolver* solver, btCollisionConfiguration* configuration)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration) {
  // Every step sizes the list to the objects there are; this only gives it its room up front.
  getSimulationIslandManager()->getUnionFind().allocate(kIslandObjects);
}

namespace {
struct ByIsland {
  bool operator()(const btTypedConstraint* lhs, const btTypedConstraint* rhs) const {
    return IslandOfConstraint(*lhs) < IslandOfConstraint(*rhs);
  }
};
}  // namespace

void SteadyDynamicsWorld::solveConstraints(btContactSolverInfo& info) {
  if (islands_.threads() <= 1) {
    btDiscreteDynamicsWorld::solveConstraints(info);
    return;
  }
  // The constraints sorted exactly as the world sorts them, so each island's come in the same order.
  m_sortedConstraints.resize(m_constraints.size());
  for (int i = 0; i < m_constraints.size(); ++i) m_sortedConstraints[i] = m_constraints[i];
  m_sortedConstraints.quickSort(ByIsland());
  islands_.Begin(m_sortedConstraints.size() ? &m_sortedConstraints[0] : nullptr, m_sortedConstraints.size());
  m_islandManager->buildAndProcessIslands(getDispatcher(), this, &islands_);
  islands_.Solve(info, getDebugDrawer(), getDispatcher());
}

void SteadyDynamicsWorld::createPredictiveContacts(btScalar timeStep) {
  // Last step's predictive manifolds go back to the dispatcher's pool in the order Bullet gives
  // them back; the list is emptied without releasing its storage.
  for (int i = 0; i < m_predictiveManifolds.size(); ++i) m_dispatcher1->releaseManifold(m_predictiveManifolds[i]);
  m_predictiveManifolds.resize(0);
  if (m_nonStaticRigidBodies.size() > 0)
    createPredictiveContactsInternal(&m_nonStaticRigidBodies[0], m_nonStaticRigidBodies.size(), timeStep);
}

}  // namespace engine
