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

void SteadyDynamicsWorld::createPredictiveContacts(btScalar timeStep) {
  // Last step's predictive manifolds go back to the dispatcher's pool in the order Bullet gives
  // them back; the list is emptied without releasing its storage.
  for (int i = 0; i < m_predictiveManifolds.size(); ++i) m_dispatcher1->releaseManifold(m_predictiveManifolds[i]);
  m_predictiveManifolds.resize(0);
  if (m_nonStaticRigidBodies.size() > 0)
    createPredictiveContactsInternal(&m_nonStaticRigidBodies[0], m_nonStaticRigidBodies.size(), timeStep);
}

}  // namespace engine
