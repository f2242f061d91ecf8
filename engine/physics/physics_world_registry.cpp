// Registration: the records behind bodies, colliders and joints, and marking them for a rebuild.

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {
template <class Rec>
int Allocate(std::vector<Rec>& list, std::vector<int>& freeList) {
  if (!freeList.empty()) {
    int slot = freeList.back();
    freeList.pop_back();
    return slot;
  }
  list.emplace_back();
  // A free list never holds more slots than there are records: with room for all of them, giving
  // a slot back never allocates.
  if (freeList.capacity() < list.capacity()) freeList.reserve(list.capacity());
  return static_cast<int>(list.size()) - 1;
}

int DepthOf(const Transform* t) {
  int d = 0;
  for (const Transform* p = t->parent(); p; p = p->parent()) ++d;
  return d;
}
}  // namespace

namespace {
// Empties a body's record but keeps its child and part lists' storage, so a slot reused by a body
// that comes back (a pooled copy entering the world again) allocates nothing for them.
void ResetKeepingStorage(BodyRecord& r) {
  std::vector<int> children = std::move(r.childColliders);
  children.clear();
  std::vector<std::unique_ptr<btCollisionShape>> parts = std::move(r.parts);
  r = BodyRecord{};
  parts.clear();  // after the body and the compound that held them
  r.childColliders = std::move(children);
  r.parts = std::move(parts);
}
}  // namespace

int PhysicsWorld::Impl::AddBody(Rigidbody& rb) {
  const bool fresh = freeBodies.empty();
  int slot = Allocate(bodies, freeBodies);
  BodyRecord& r = bodies[static_cast<size_t>(slot)];
  ResetKeepingStorage(r);
  // A new slot gets room for a few parts, kept from then on, so that a compound body (a bullet)
  // later given this slot builds without allocating.
  constexpr std::size_t kReservedParts = 4;
  if (fresh) r.parts.reserve(kReservedParts);
  r.rigidbody = &rb;
  r.transform = rb.transform();
  r.object = rb.gameObject();
  r.depth = DepthOf(rb.transform());
  topologyDirty = orderDirty = anyDirty = true;
  // Colliders below may now belong to this body.
  subtreeColliders.clear();
  rb.gameObject()->GetComponentsInChildren<Collider>(subtreeColliders);
  for (Collider* c : subtreeColliders)
    if (c->link_.world && c->link_.slot >= 0 && &c->link_.world->impl() == this) ownerPending.push_back(c->link_.slot);
  // Joints on this object or connected to it may now be made: the next flush looks at every joint
  // still unmade.
  unmadeJointsMayBuild = true;
  return slot;
}

void PhysicsWorld::Impl::RemoveBody(int slot) {
  BodyRecord& r = bodies[static_cast<size_t>(slot)];
  for (auto& j : joints)
    if (j.joint && (j.bodyA == slot || j.bodyB == slot)) {
      DropJointConstraint(j);
      j.dirty = true;
      anyDirty = true;
    }
  if (r.body && r.inWorld) world->removeRigidBody(r.body.get());
  for (auto& c : colliders)
    if (c.collider && c.body == slot) {
      c.body = -1;
      c.dirty = true;
      ownerPending.push_back(static_cast<int>(&c - colliders.data()));
    }
  ResetKeepingStorage(bodies[static_cast<size_t>(slot)]);
  bodies[static_cast<size_t>(slot)].rigidbody = nullptr;
  freeBodies.push_back(slot);
  topologyDirty = orderDirty = anyDirty = true;
}

int PhysicsWorld::Impl::AddCollider(Collider& c) {
  int slot = Allocate(colliders, freeColliders);
  ColliderRecord& r = colliders[static_cast<size_t>(slot)];
  std::uint32_t generation = r.generation;
  r = ColliderRecord{};
  r.generation = generation;
  r.collider = &c;
  r.body = -2;  // owner not known yet
  topologyDirty = anyDirty = true;
  ownerPending.push_back(slot);
  return slot;
}

void PhysicsWorld::Impl::RemoveCollider(int slot) {
  ColliderRecord& r = colliders[static_cast<size_t>(slot)];
  DropStandalone(r);
  if (r.body >= 0 && !r.collider->isTrigger()) MarkBodyDirty(r.body);
  std::uint32_t generation = r.generation + 1;
  r = ColliderRecord{};
  r.generation = generation;
  freeColliders.push_back(slot);
}

int PhysicsWorld::Impl::AddJoint(ConfigurableJoint& j) {
  int slot = Allocate(joints, freeJoints);
  JointRecord& r = joints[static_cast<size_t>(slot)];
  r = JointRecord{};
  r.joint = &j;
  anyDirty = true;
  return slot;
}

void PhysicsWorld::Impl::RemoveJoint(int slot) {
  JointRecord& r = joints[static_cast<size_t>(slot)];
  DropJointConstraint(r);
  r = JointRecord{};
  freeJoints.push_back(slot);
}

void PhysicsWorld::Impl::MarkBodyDirty(int slot) {
  if (slot < 0) return;
  bodies[static_cast<size_t>(slot)].dirty = true;
  anyDirty = true;
}

void PhysicsWorld::Impl::MarkColliderDirty(int slot) {
  ColliderRecord& r = colliders[static_cast<size_t>(slot)];
  r.dirty = true;
  if (r.body >= 0) MarkBodyDirty(r.body);
  anyDirty = true;
}

void PhysicsWorld::Impl::MarkJointDirty(int slot) {
  JointRecord& r = joints[static_cast<size_t>(slot)];
  r.dirty = true;
  r.framesKnown = false;
  anyDirty = true;
}

Collider* PhysicsWorld::Impl::ColliderAt(ColliderId id) const {
  int slot = id.slot();
  if (slot < 0 || slot >= static_cast<int>(colliders.size())) return nullptr;
  const ColliderRecord& r = colliders[static_cast<size_t>(slot)];
  if (!r.collider || (r.generation & 0xFFFu) != (id.value >> ColliderId::kSlotBits)) return nullptr;
  return r.collider;
}

}  // namespace engine
