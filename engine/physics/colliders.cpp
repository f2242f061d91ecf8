/*
 * Links colliders to the physics world and answers geometric queries about a single one. Enabling
 * stores a world and slot in link_; setters use that link to mark the collider dirty, and queries
 * use it to reach the Bullet shape and its pose. Queries flush pending changes before they
 * measure. Without a usable shape, bounds and ClosestPoint fall back to the transform's position
 * and Raycast reports no hit.
 */
#include "engine/physics/colliders.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"

namespace engine {

GameObject* Collision::gameObject() const {
  // The body comes first, so a contact with a collider on a child object reports the object that
  // carries the body.
  if (rigidbody) return rigidbody->gameObject();
  return collider ? collider->gameObject() : nullptr;
}
Transform* Collision::transform() const {
  GameObject* go = gameObject();
  return go ? go->transform() : nullptr;
}
Transform* RaycastHit::transform() const {
  if (rigidbody) return rigidbody->transform();
  return collider ? collider->transform() : nullptr;
}

void Collider::OnEnable() {
  PhysicsWorld* world = engine().Get<PhysicsWorld>();
  // A collider that already holds a slot keeps it, so enabling twice does not register it twice.
  if (!world || link_.world) return;
  link_.world = world;
  link_.slot = world->impl().AddCollider(*this);
}

void Collider::OnDisable() {
  if (!link_.world) return;
  PhysicsWorld* world = link_.world;
  int slot = link_.slot;
  // The link is cleared before the removal, so a further OnDisable, such as the destructor's,
  // returns early and the slot is given back once.
  link_ = Link{};
  world->impl().RemoveCollider(slot);
}

Collider::~Collider() { OnDisable(); }

void Collider::ShapeChanged() {
  if (link_.world) link_.world->impl().MarkColliderDirty(link_.slot);
}

void Collider::set_isTrigger(bool on) {
  if (isTrigger_ == on) return;
  isTrigger_ = on;
  ShapeChanged();
}
void Collider::set_friction(float f) {
  // Only the lower end is limited: -1 becomes 0, while 2 stays 2.
  friction_ = std::max(f, 0.0f);
  ShapeChanged();
}
void Collider::set_bounciness(float b) {
  bounciness_ = std::clamp(b, 0.0f, 1.0f);
  ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
  if (link_.world) {
    const auto& impl = link_.world->impl();
    // A linked collider answers from the world's record: an index from 0 up names its body and -1
    // means static. Other negative values fall through to the search up the hierarchy.
    int body = impl.colliders[static_cast<size_t>(link_.slot)].body;
    if (body >= 0) return impl.bodies[static_cast<size_t>(body)].rigidbody;
    if (body == -1) return nullptr;
  }
  return GetComponentInParent<Rigidbody>();
}

namespace {
bool WorldShape(PhysicsWorld* world, int slot, const btCollisionShape*& shape, btTransform& pose, btCollisionObject*& object) {
  if (!world) return false;
  // Setters only mark the collider dirty, so without this flush the query could measure the old
  // shape.
  world->impl().Flush();
  return world->impl().ColliderWorldShape(slot, shape, pose, object);
}
}  // namespace

Aabb Collider::bounds() const {
  const btCollisionShape* shape = nullptr;
  btTransform pose;
  btCollisionObject* object = nullptr;
  if (!WorldShape(link_.world, link_.slot, shape, pose, object)) {
    Vector3 p = transform()->position();
    return {p, p};
  }
  btVector3 lo, hi;
  shape->getAabb(pose, lo, hi);
  return {FromBt(lo), FromBt(hi)};
}

Vector3 Collider::ClosestPoint(Vector3 point) const {
  const btCollisionShape* shape = nullptr;
  btTransform pose;
  btCollisionObject* object = nullptr;
  if (!WorldShape(link_.world, link_.slot, shape, pose, object)) return transform()->position();
  // In the shape's own frame a box is axis-aligned and centred on the origin, so clamping is
  // enough; the result is turned back to world space at the end.
  const btVector3 local = pose.inverse() * ToBt(point);
  btVector3 closest = local;
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      // With half extents of 0.5, the local point (2, 0.2, -3) becomes (0.5, 0.2, -0.5).
      for (int k = 0; k < 3; ++k) closest[k] = std::clamp(local[k], -half[k], half[k]);
      break;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
      // An inside point is kept as it is, which also avoids normalizing a zero vector at the
      // centre.
      if (local.length() > r) closest = local.normalized() * r;
      break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* capsule = static_cast<const btCapsuleShape*>(shape);
      const int up = capsule->getUpAxis();
      const btScalar half = capsule->getHalfHeight(), r = capsule->getRadius();
      btVector3 axisPoint(0, 0, 0);
      // Finds the nearest point on the capsule's inner segment, then treats it as a sphere's
      // centre. With half 0.5, radius 0.5 and y up, (3, 0.2, 0) gives the axis point (0, 0.2, 0)
      // and the result (0.5, 0.2, 0).
      axisPoint[up] = std::clamp(local[up], -half, half);
      const btVector3 d = local - axisPoint;
      if (d.length() > r) closest = axisPoint + d.normalized() * r;
      break;
    }
    // Other shapes, hulls included, are clamped to their local bounding box, so the result can lie
    // off the real surface.
    default: {
      btVector3 lo, hi;
      shape->getAabb(btTransform::getIdentity(), lo, hi);
      for (int k = 0; k < 3; ++k) closest[k] = std::clamp(local[k], lo[k], hi[k]);
    }
  }
  return FromBt(pose * closest);
}

bool Collider::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance) const {
  Vector3 d = direction.normalized();
  // The negated comparison also rejects a NaN distance.
  if (d.sqrMagnitude() == 0 || !(maxDistance > 0)) return false;
  const btCollisionShape* shape = nullptr;
  btTransform pose;
  btCollisionObject* object = nullptr;
  if (!WorldShape(link_.world, link_.slot, shape, pose, object)) return false;
  // Bullet needs a finite end point, so an infinite ray is cut at a million units.
  const btScalar length = std::isfinite(maxDistance) ? maxDistance : 1e6f;
  const btVector3 from = ToBt(origin), to = from + ToBt(d) * length;
  btCollisionWorld::ClosestRayResultCallback cb(from, to);
  btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
                                  object, shape, pose, cb);
  if (!cb.hasHit()) return false;
  hit.collider = const_cast<Collider*>(this);
  hit.rigidbody = attachedRigidbody();
  hit.point = FromBt(from.lerp(to, cb.m_closestHitFraction));
  hit.normal = FromBt(cb.m_hitNormalWorld.length2() > 0 ? cb.m_hitNormalWorld.normalized() : cb.m_hitNormalWorld);
  // The fraction runs from 0 to 1 along the ray: 0.25 of a length of 20 is a distance of 5.
  hit.distance = static_cast<float>(cb.m_closestHitFraction * length);
  return true;
}

void MeshCollider::ReserveVertices(size_t count) {
  vertices_.reserve(count);
  ReserveHullPoints(count);
}

}  // namespace engine
