#include "engine/physics/steady_dynamics_world.h"

namespace engine {

btDefaultCollisionConstructionInfo PooledCollisionInfo() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = kPairPoolSize;
  info.m_defaultMaxCollisionAlgorithmPoolSize = kPairPoolSize;
  return info;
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
