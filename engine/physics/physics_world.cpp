/*
 * Sets up and tears down the Bullet world, decides which pairs of objects get a contact test, and
 * runs the step. Simulate builds pending changes, carries the scene into Bullet, advances it once,
 * brings the poses back and then sends notifications. Gravity and solver settings reach Bullet at
 * once, while layer changes edit the masks and raise dirty flags.
 */
#include "engine/physics/physics_world.h"

// The world itself: its Bullet parts and the layer filter, and the public calls other than queries.

#include <algorithm>
#include <memory>

#include "engine/core/log.h"
#include "engine/physics/bullet_memory.h"
#include "engine/physics/colliders.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {
// Bullet takes its memory from recycled blocks from before the first Bullet object exists.
const bool kBulletMemoryInstalled = (bullet_memory::Install(), true);
}  // namespace

// Two inactive objects are skipped, and two solid ones need a dynamic body among them. With a
// trigger the owners decide: one on body 3 meets a static collider (3 against -1) but not another
// collider of body 3.
bool LayerDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  if (!a->isActive() && !b->isActive()) return false;
  if (!a->checkCollideWith(b) || !b->checkCollideWith(a)) return false;
  const bool triggerA = !a->hasContactResponse(), triggerB = !b->hasContactResponse();
  if (!triggerA && !triggerB) return !(a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject());
  // A trigger: it needs a rigid body on one side, and never meets its own body.
  int ownerA = Owner(a), ownerB = Owner(b);
  if (ownerA < 0 && ownerB < 0) return false;
  return ownerA != ownerB;
}

// Static colliders, objects with neither mark and slots out of range all give -1.
int LayerDispatcher::Owner(const btCollisionObject* o) const {
  if (o->getUserIndex() == kBodyObject) return o->getUserIndex2();
  if (o->getUserIndex() == kColliderObject) {
    int slot = o->getUserIndex2();
    if (slot >= 0 && slot < static_cast<int>(impl_->colliders.size())) return impl_->colliders[static_cast<size_t>(slot)].body;
  }
  return -1;
}

PhysicsWorld::Impl::Impl() {
  dispatcher = std::make_unique<LayerDispatcher>(&config, this);
  world = std::make_unique<SteadyDynamicsWorld>(dispatcher.get(), &broadphase, &solver, &config);
  world->setGravity(btVector3(0, btScalar(-9.81f), 0));
  // Bullet then refreshes the bounds of active objects only, so code that moves an inactive one
  // must update its bounds itself.
  world->setForceUpdateAllAabbs(false);
  for (auto& m : layerMasks) m = ~0u;
  // Room for the touching pairs and points of the busiest steps, so that a new peak of contacts
  // in play does not grow the lists.
  constexpr size_t kTouchPairs = 1024, kTouchPoints = 4096;
  for (auto* list : {&touching, &previous, &scratch}) list->reserve(kTouchPairs);
  touchPoints.reserve(kTouchPoints);
  order.reserve(kTouchPairs);
  lastKeys.reserve(kTouchPairs);
}

// Constraints go first because they refer to the bodies, and bodies leave the world before their
// records are freed. Components may outlive the world, so each link_ is reset.
PhysicsWorld::Impl::~Impl() {
  for (auto& j : joints) {
    DropJointConstraint(j);
    if (j.joint) j.joint->link_ = {};
  }
  for (auto& c : colliders) {
    DropStandalone(c);
    if (c.collider) c.collider->link_ = {};
  }
  for (auto& b : bodies) {
    if (b.body && b.inWorld) world->removeRigidBody(b.body.get());
    if (b.rigidbody) b.rigidbody->link_ = {};
  }
  bodies.clear();
  world.reset();
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Simulate(float step) {
  if (step <= 0) return;
  if (dispatching_) {
    Log::Warning("PhysicsWorld::Simulate called from a physics notification; ignored");
    return;
  }
  Impl& m = *impl_;
  m.world->AlertSolverThreads();
  m.Flush();
  m.lastStep = step;
  m.SyncIn(step);
  // With zero substeps Bullet takes one step of exactly this length and carries no leftover time
  // to the next call.
  m.world->stepSimulation(step, 0, step);
  m.SyncOut();
  simulatedTime_ += step;
  ++stepCount_;
  m.CollectTouches();
  // Poses, time and step count are already those of the finished step when listeners run; the flag
  // stops them from starting another step inside this one.
  dispatching_ = true;
  m.Dispatch();
  dispatching_ = false;
}

void PhysicsWorld::SyncPending() { impl_->Flush(); }

Vector3 PhysicsWorld::gravity() const { return FromBt(impl_->world->getGravity()); }

void PhysicsWorld::set_gravity(Vector3 g) {
  impl_->world->setGravity(ToBt(g));
  // Bullet's own call passes the new gravity to active bodies only; this loop reaches the sleeping
  // ones too, without waking them.
  for (auto& r : impl_->bodies)
    if (r.body && r.rigidbody && r.rigidbody->useGravity()) r.body->setGravity(ToBt(g));
}

int PhysicsWorld::solverIterations() const { return impl_->world->getSolverInfo().m_numIterations; }

void PhysicsWorld::set_solverIterations(int n) { impl_->world->getSolverInfo().m_numIterations = std::max(1, n); }

int PhysicsWorld::solverThreads() const { return impl_->world->solverThreads(); }

void PhysicsWorld::set_solverThreads(int n) { impl_->world->set_solverThreads(n); }

// Both directions are written to keep the matrix symmetric: layers 3 and 5 change bit 5 of mask 3
// and bit 3 of mask 5.
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  auto set = [&](int x, int y) {
    if (ignore)
      impl_->layerMasks[x] &= ~(1u << y);
    else
      impl_->layerMasks[x] |= (1u << y);
  };
  set(a, b);
  set(b, a);
  impl_->filtersDirty = impl_->anyDirty = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (impl_->layerMasks[a] & (1u << b)) == 0;
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet() { return *impl_->world; }

}  // namespace engine
