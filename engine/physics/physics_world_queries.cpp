// Queries and lookups: from Bullet objects back to colliders, and ray casts.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"

namespace engine {

// An object made for one collider carries the collider's slot in its second user index. A body's
// object carries the body's slot there, and the collider is then found through the body's child
// list. Gives -1 when no live collider fits.
int PhysicsWorld::Impl::ColliderSlotOf(const btCollisionObject* o, int childIndex) const {
  if (o->getUserIndex() == kColliderObject) {
    int slot = o->getUserIndex2();
    return (slot >= 0 && slot < static_cast<int>(colliders.size()) && colliders[static_cast<size_t>(slot)].collider) ? slot : -1;
  }
  if (o->getUserIndex() != kBodyObject) return -1;
  int bodySlot = o->getUserIndex2();
  if (bodySlot < 0 || bodySlot >= static_cast<int>(bodies.size())) return -1;
  const BodyRecord& r = bodies[static_cast<size_t>(bodySlot)];
  int slot = -1;
  if (!r.compound) {
    // A body with a single plain shape has one possible collider, so childIndex is ignored. For a
    // compound, an index of -1 finds nothing.
    if (r.childColliders.size() == 1) slot = r.childColliders[0];
  } else if (childIndex >= 0 && childIndex < static_cast<int>(r.childColliders.size())) {
    slot = r.childColliders[static_cast<size_t>(childIndex)];
  }
  if (slot < 0) return -1;
  const ColliderRecord& c = colliders[static_cast<size_t>(slot)];
  // The child list can lag behind until the body is rebuilt. RemoveCollider empties the record and
  // AddCollider may hand the slot to a new collider with body -2; both cases are rejected here.
  return (c.collider && c.body == bodySlot) ? slot : -1;
}

Collider* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* o, int childIndex) const {
  int slot = ColliderSlotOf(o, childIndex);
  return slot < 0 ? nullptr : colliders[static_cast<size_t>(slot)].collider;
}

// The slot must hold a live collider, as one returned by ColliderSlotOf does.
bool PhysicsWorld::Impl::IsTrigger(int slot) const { return colliders[static_cast<size_t>(slot)].collider->isTrigger(); }

bool PhysicsWorld::Impl::PassesLayer(int slot, int layerMask) const {
  // Clamping keeps the shift within 32 bits, so layer 40 counts as 31. Layer 3 gives bit 8: a mask
  // of 8 lets it pass, a mask of 4 does not.
  int layer = std::clamp(colliders[static_cast<size_t>(slot)].collider->gameObject()->layer(), 0, 31);
  return (static_cast<std::uint32_t>(layerMask) & (1u << layer)) != 0;
}

// Finds the shape, its world pose and the Bullet object that carries it, whether the collider has
// an object of its own or is part of a body. On false the three outputs are left as they were.
bool PhysicsWorld::Impl::ColliderWorldShape(int slot, const btCollisionShape*& shape, btTransform& pose,
                                            btCollisionObject*& object) const {
  const ColliderRecord& c = colliders[static_cast<size_t>(slot)];
  if (c.object) {
    shape = c.shape.get();
    pose = c.object->getWorldTransform();
    object = c.object.get();
    return true;
  }
  if (c.body < 0) return false;
  const BodyRecord& r = bodies[static_cast<size_t>(c.body)];
  if (!r.body) return false;
  for (size_t i = 0; i < r.childColliders.size(); ++i) {
    if (r.childColliders[i] != slot) continue;
    object = r.body.get();
    if (r.compound) {
      auto* compound = static_cast<const btCompoundShape*>(r.shape.get());
      shape = compound->getChildShape(static_cast<int>(i));
      // The child's pose is relative to the compound, hence the product. Child i of the compound
      // must be entry i of childColliders, an order ColliderSlotOf relies on too.
      pose = r.body->getWorldTransform() * compound->getChildTransform(static_cast<int>(i));
    } else {
      shape = r.shape.get();
      pose = r.body->getWorldTransform();
    }
    return true;
  }
  return false;
}

namespace {

// Hits a list handed to RaycastAll has room for at its first use, at the least.
constexpr size_t kHitsRoom = 1024;

// Serves both kinds of ray cast: with `all` null it keeps the nearest hit in `best`, otherwise it
// appends each accepted hit to the list. `impl`, `from`, `to` and `length` must be set before
// rayTest.
struct RayCallback : btCollisionWorld::RayResultCallback {
  PhysicsWorld::Impl* impl = nullptr;
  int mask = kDefaultRaycastLayers;
  bool triggers = false;
  std::vector<RaycastHit>* all = nullptr;
  btVector3 from, to;
  btScalar length = 0;
  RaycastHit best;

  // An object that stands for one collider the ray would look through anyway (another layer, or a
  // trigger when triggers are ignored) is passed over before its shape is tested; a compound's
  // children are sorted out one by one as they are hit.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (proxy->m_collisionFilterGroup == 0) return false;
    const int slot = impl->ColliderSlotOf(static_cast<const btCollisionObject*>(proxy->m_clientObject), -1);
    return slot < 0 || (impl->PassesLayer(slot, mask) && (triggers || !impl->IsTrigger(slot)));
  }

  // Bullet uses the returned fraction as the limit for further hits. Returning it unchanged skips
  // a collider without shortening the ray, and in the collecting mode lets farther hits still come
  // in.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& res, bool normalInWorldSpace) override {
    // For a compound, Bullet reports the index of the child that was hit in m_triangleIndex.
    int child = res.m_localShapeInfo ? res.m_localShapeInfo->m_triangleIndex : -1;
    int slot = impl->ColliderSlotOf(res.m_collisionObject, child);
    if (slot < 0 || !impl->PassesLayer(slot, mask) || (!triggers && impl->IsTrigger(slot))) return m_closestHitFraction;
    // A normal is a direction, so it takes just the rotation of the object's pose.
    btVector3 n = normalInWorldSpace ? res.m_hitNormalLocal
                                     : res.m_collisionObject->getWorldTransform().getBasis() * res.m_hitNormalLocal;
    if (n.length2() > 0) n.normalize();
    RaycastHit hit;
    hit.collider = impl->colliders[static_cast<size_t>(slot)].collider;
    hit.rigidbody = hit.collider->attachedRigidbody();
    hit.point = FromBt(from.lerp(to, res.m_hitFraction));
    hit.normal = FromBt(n);
    // The hit fraction runs from 0 to 1 along the ray: 0.25 on a ray of length 20 is a distance of
    // 5.
    hit.distance = static_cast<float>(res.m_hitFraction * length);
    if (all) {
      all->push_back(hit);
      return m_closestHitFraction;
    }
    if (res.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = res.m_hitFraction;
      // hasHit() tests this pointer, so Raycast would report a miss without it.
      m_collisionObject = res.m_collisionObject;
      best = hit;
    }
    return m_closestHitFraction;
  }
};

// Gives false for a zero direction and for a maxDistance that is zero, negative or NaN; the
// negated comparison is what catches NaN. The outputs are written on success alone.
bool PrepareRay(Vector3 origin, Vector3 direction, float maxDistance, btVector3& from, btVector3& to, btScalar& length) {
  Vector3 d = direction.normalized();
  if (d.sqrMagnitude() == 0 || !(maxDistance > 0)) return false;
  // An infinite length would give an end point that cannot be computed with, so a long finite ray
  // stands in.
  length = std::isfinite(maxDistance) ? maxDistance : 1e6f;
  from = ToBt(origin);
  to = from + ToBt(d) * length;
  return true;
}

}  // namespace

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                           QueryTriggerInteraction q) {
  RayCallback cb;
  if (!PrepareRay(origin, direction, maxDistance, cb.from, cb.to, cb.length)) return false;
  // Pending changes to bodies and colliders are worked in before the ray is tested. `hit` is
  // written just when something was struck.
  impl_->Flush();
  cb.impl = impl_.get();
  cb.mask = layerMask;
  // Collide includes triggers and UseGlobal follows the world's setting; any other value leaves
  // them out.
  cb.triggers = q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && queriesHitTriggers_);
  impl_->world->rayTest(cb.from, cb.to, cb);
  if (!cb.hasHit()) return false;
  hit = cb.best;
  return true;
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QueryTriggerInteraction q) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, layerMask, q);
}

int PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& out, float maxDistance,
                             int layerMask, QueryTriggerInteraction q) {
  // Cleared before the ray is checked, so a rejected ray also leaves an empty list. The list keeps
  // its storage.
  out.clear();
  RayCallback cb;
  if (!PrepareRay(origin, direction, maxDistance, cb.from, cb.to, cb.length)) return 0;
  impl_->Flush();
  cb.impl = impl_.get();
  cb.mask = layerMask;
  cb.triggers = q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && queriesHitTriggers_);
  cb.all = &out;
  // A ray meets each collider at most once: with room for every collider of the world (twice as
  // many, and at least kHitsRoom, for colliders added later), collecting the hits never grows the
  // list, and the list's first use makes room that lasts.
  const size_t mostHits = impl_->colliders.size();
  // An empty list in a world of 300 collider records gets room for 1024 hits, in one of 800 for
  // 1600.
  if (out.capacity() < mostHits) out.reserve(std::max(2 * mostHits, kHitsRoom));
  impl_->world->rayTest(cb.from, cb.to, cb);
  // Bullet reports hits in no order of distance. Hits at equal distances may come out in either
  // order.
  std::sort(out.begin(), out.end(), [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
  return static_cast<int>(out.size());
}

}  // namespace engine
