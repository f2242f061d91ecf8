// Building: Bullet shapes, bodies, standalone colliders and joints made from the components, and
// the flush that rebuilds whatever was added or changed.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// The lists DistinctPoints works in, the calling thread's own, kept between calls.
struct HullLists {
  std::vector<std::int32_t> table;  // open addressing on the points' bit patterns
  std::vector<Vector3> kept;
  std::vector<btVector3> points;

  // Each thread gets its own lists, so hulls can be prepared on several threads without a lock,
  // and a reference into them stays meaningful only on the thread that asked for it.
  static HullLists& OfThisThread() {
    static thread_local HullLists lists;
    return lists;
  }
  // The table's size for a mesh of `vertices` points: a power of two, at least twice as many.
  static size_t TableSize(size_t vertices) {
    // Doubles from 16 until at least half the table must stay empty: 24 vertices need 48 places
    // and get 64. The empty places let the probe loop in DistinctPoints end, and the power of two
    // lets it wrap with a mask.
    size_t capacity = 16;
    while (capacity < vertices * 2) capacity *= 2;
    return capacity;
  }
};

// The scaled points of a mesh, each distinct point once in the order it first appears, with their
// bounds. A mesh repeats a corner for every face that meets there, and a hull's support search
// visits every point it holds; repeats never change which point it finds.
// The answer is the calling thread's own list, kept (with the search's lists) between calls, so
// hulls no bigger than earlier ones reach the allocator no more; it is valid until the next call.
const std::vector<btVector3>& DistinctPoints(const std::vector<Vector3>& vertices, Vector3 scale, Vector3& lo,
                                             Vector3& hi) {
  HullLists& lists = HullLists::OfThisThread();
  const size_t capacity = HullLists::TableSize(vertices.size());
  std::vector<std::int32_t>& table = lists.table;
  table.assign(capacity, -1);
  std::vector<Vector3>& kept = lists.kept;
  kept.clear();
  kept.reserve(vertices.size());
  std::vector<btVector3>& points = lists.points;
  points.clear();
  points.reserve(vertices.size());
  // The bounds start from the first vertex, so the mesh must not be empty. MakeShape turns away
  // meshes of fewer than 4 vertices before it calls.
  lo = hi = Vector3::Scale(vertices[0], scale);
  for (Vector3 v : vertices) {
    const Vector3 p = Vector3::Scale(v, scale);
    lo = Vector3::Min(lo, p);
    hi = Vector3::Max(hi, p);
    std::uint32_t bits[3];
    // Points are hashed and compared by their bits, not by value, so 0 and -0 count as two
    // different points, and nearly equal corners are both kept.
    std::memcpy(bits, &p, sizeof bits);
    std::uint64_t h = (bits[0] * 0x9E3779B97F4A7C15ull) ^ (bits[1] * 0xC2B2AE3D27D4EB4Full) ^ (bits[2] * 0x165667B19E3779F9ull);
    // The shift folds the high bits of the hash into the low ones, since the mask keeps only
    // those. On a collision the search walks on to the next place until it meets the same point or
    // an empty entry.
    size_t at = static_cast<size_t>(h ^ (h >> 29)) & (capacity - 1);
    bool seen = false;
    for (; table[at] >= 0; at = (at + 1) & (capacity - 1)) {
      if (std::memcmp(&kept[static_cast<size_t>(table[at])], &p, sizeof p) == 0) {
        seen = true;
        break;
      }
    }
    if (seen) continue;
    table[at] = static_cast<std::int32_t>(kept.size());
    kept.push_back(p);
    points.push_back(ToBt(p));
  }
  return points;
}

// A null shape is how MakeShape reports a collider without volume; the builders then leave that
// collider out. The volume only weighs one piece against another when a body's mass is shared out.
struct Shape {
  std::unique_ptr<btCollisionShape> shape;
  btVector3 center{0, 0, 0};  // in the collider's unscaled frame
  double volume = 0;
};

// The Bullet shape of a collider at the given world scale, or no shape when it has no volume.
Shape MakeShape(const Collider& c, Vector3 scale) {
  Shape s;
  if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    Vector3 half = Vector3::Scale(box->size(), scale) * 0.5f;
    // A mirrored (negative) scale gives negative extents, which only their sizes matter for here.
    // A box flat in one direction has no volume and yields no shape.
    half = {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
    float smallest = std::min(half.x, std::min(half.y, half.z));
    if (smallest <= 0) return s;
    auto shape = std::make_unique<btBoxShape>(ToBt(half));
    // The margin shrinks with the thinnest side so that it never outgrows a thin box: a half
    // extent of 0.5 takes the full 0.04, one of 0.1 takes 0.01.
    shape->setMargin(std::min(btScalar(0.04), btScalar(0.1f * smallest)));
    s.center = ToBt(Vector3::Scale(box->center(), scale));
    s.volume = 8.0 * half.x * half.y * half.z;
    s.shape = std::move(shape);
  } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
    // A sphere can't be stretched, so the largest of the three scale factors sets its radius: a
    // radius of 0.5 at scale (1, 3, 2) becomes 1.5.
    float r = std::fabs(sphere->radius()) * MaxAbs(scale.x, MaxAbs(scale.y, scale.z));
    if (r <= 0) return s;
    s.shape = std::make_unique<btSphereShape>(r);
    s.center = ToBt(Vector3::Scale(sphere->center(), scale));
    s.volume = 4.18879 * r * r * r;
  } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
    int d = capsule->direction();
    float along = std::fabs(scale[d]);
    float across = d == 0 ? MaxAbs(scale.y, scale.z) : (d == 1 ? MaxAbs(scale.x, scale.z) : MaxAbs(scale.x, scale.y));
    float r = std::fabs(capsule->radius()) * across;
    if (r <= 0) return s;
    // The component's height includes both round ends, while Bullet wants only the straight part
    // between them. Height 2 with radius 0.5 leaves 1; height 0.8 with the same radius would be
    // negative, so it becomes 0 and the capsule is a plain sphere.
    float cylinder = std::max(0.0f, std::fabs(capsule->height()) * along - 2 * r);
    if (d == 0)
      s.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
    else if (d == 1)
      s.shape = std::make_unique<btCapsuleShape>(r, cylinder);
    else
      s.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
    s.center = ToBt(Vector3::Scale(capsule->center(), scale));
    s.volume = 3.14159 * r * r * cylinder + 4.18879 * r * r * r;
  } else if (auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
    if (mesh->vertices().size() < 4) return s;
    Vector3 lo, hi;
    const std::vector<btVector3>& points = DistinctPoints(mesh->vertices(), scale, lo, hi);
    Vector3 size = hi - lo;
    float smallest = std::min(size.x, std::min(size.y, size.z));
    if (smallest <= 0) return s;
    // Bullet copies the points into the hull, so the thread's list is free for the next call. The
    // stride is that of btVector3, which holds four scalars, not three.
    auto hull = std::make_unique<btConvexHullShape>(&points[0].x(), static_cast<int>(points.size()), static_cast<int>(sizeof(btVector3)));
    hull->setMargin(std::min(btScalar(0.02), btScalar(0.05f * smallest)));
    // The hull caches a bounding box that includes the margin, so it has to be worked out again
    // after the margin changes.
    hull->recalcLocalAabb();
    // A rough estimate, half the bounding box, instead of the hull's true volume. The center stays
    // at zero because the vertices already carry their own offset.
    s.volume = 0.5 * size.x * size.y * size.z;
    s.shape = std::move(hull);
  }
  return s;
}

}  // namespace

// Grows the calling thread's lists ahead of time, so that later hulls of up to this many vertices
// need no allocation there. It does nothing for other threads, so call it on the thread that will
// build.
void ReserveHullPoints(size_t vertices) {
  HullLists& lists = HullLists::OfThisThread();
  lists.table.reserve(HullLists::TableSize(vertices));
  lists.kept.reserve(vertices);
  lists.points.reserve(vertices);
}

// A layer becomes one bit of the group, layer 3 giving 8, and the mask comes from that layer's row
// in layerMasks. A disabled body still enters the world and keeps moving, but with group and mask
// 0 it passes Bullet's filter with nothing.
void PhysicsWorld::Impl::AddToWorld(btCollisionObject& o, int layer, bool rigid, bool enabled) {
  int l = std::clamp(layer, 0, 31);
  int group = enabled ? static_cast<int>(1u << l) : 0;
  int mask = enabled ? static_cast<int>(layerMasks[l]) : 0;
  if (rigid)
    world->addRigidBody(static_cast<btRigidBody*>(&o), group, mask);
  else
    world->addCollisionObject(&o, group, mask);
}

void PhysicsWorld::Impl::RemoveFromWorld(btCollisionObject& o, bool rigid) {
  if (rigid)
    world->removeRigidBody(static_cast<btRigidBody*>(&o));
  else
    world->removeCollisionObject(&o);
}

void PhysicsWorld::Impl::DropStandalone(ColliderRecord& r) {
  if (r.object) {
    // The object holds a plain pointer to its shape and the world one to the object, so they are
    // taken down in that order: world, object, shape.
    world->removeCollisionObject(r.object.get());
    r.object.reset();
  }
  r.shape.reset();
}

// Only the Bullet constraint goes; the frames stored in the record stay, so that BuildJoint can
// make the joint again around the same rest pose.
void PhysicsWorld::Impl::DropJointConstraint(JointRecord& r) {
  if (r.constraint) {
    r.constraint->RemoveFrom(*world);
    r.constraint.reset();
  }
  r.bodyA = r.bodyB = -1;
}

void PhysicsWorld::Impl::ResolveOwners() {
  for (int slot : ownerPending) {
    ColliderRecord& r = colliders[static_cast<size_t>(slot)];
    if (!r.collider) continue;
    int owner = -1;
    // The search starts at the collider's own object and climbs, so the nearest registered
    // Rigidbody wins. One without a slot is passed over and the climb goes on to its parents.
    for (const Transform* t = r.collider->transform(); t && owner < 0; t = t->parent()) {
      if (auto* rb = t->gameObject()->GetComponent<Rigidbody>())
        if (rb->link_.slot >= 0) owner = rb->link_.slot;
    }
    if (owner != r.body) {
      // Both the body that loses the collider and the one that gains it change shape, mass and
      // center, so both are rebuilt. The collider itself is marked so that Flush makes or drops
      // its standalone object.
      if (r.body >= 0) MarkBodyDirty(r.body);
      if (owner >= 0) MarkBodyDirty(owner);
      r.body = owner;
      r.dirty = true;
    }
  }
  ownerPending.clear();
}

void PhysicsWorld::Impl::BuildStandalone(int slot) {
  ColliderRecord& r = colliders[static_cast<size_t>(slot)];
  DropStandalone(r);
  const Collider& c = *r.collider;
  Transform& t = *c.transform();
  Shape s = MakeShape(c, t.lossyScale());
  if (!s.shape) return;
  r.shape = std::move(s.shape);
  r.offset = s.center;
  r.object = std::make_unique<btCollisionObject>();
  r.object->setCollisionShape(r.shape.get());
  if (c.isTrigger()) {
    // A trigger may be moved by its transform and must push nothing. It is kept active because
    // Bullet skips a pair when both sides are inactive, which would hide a body sleeping inside
    // it.
    r.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    r.object->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    r.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  }
  r.object->setFriction(c.friction());
  r.object->setRestitution(c.bounciness());
  r.object->setUserIndex(kColliderObject);
  r.object->setUserIndex2(slot);
  r.object->setUserIndex3(slot);
  btTransform pose = PoseOf(t);
  r.object->setWorldTransform(pose * btTransform(btQuaternion::getIdentity(), r.offset));
  r.layer = c.gameObject()->layer();
  r.poseVersion = t.poseVersion();
  AddToWorld(*r.object, r.layer, false, true);
  world->updateSingleAabb(r.object.get());
}

// Bullet puts a body's origin at its center of mass, while the transform has its own. With the
// object at (0, 1, 0), unrotated, and a center of mass of (0, 0.5, 0), the body sits at (0, 1.5,
// 0).
btTransform PhysicsWorld::Impl::BodyTransformFromObject(const BodyRecord& r, const Transform& t) const {
  btQuaternion q = ToBt(t.rotation());
  return btTransform(q, ToBt(t.position()) + quatRotate(q, r.centerOfMass));
}

void PhysicsWorld::Impl::SetDamping(BodyRecord& r, const Rigidbody& rb, double step) {
  // Bullet scales velocity by (1 - d)^step; we want 1 / (1 + drag * step) per step.
  auto convert = [step](double drag) {
    if (drag <= 0 || step <= 0) return 0.0;
    // Drag 1 at a step of 0.02 should scale velocity by 1 / 1.02 = 0.9804. Raised to the power 50
    // that is 0.3715, so d is 0.6285, and Bullet's own power of 0.02 brings back 0.9804. The
    // result holds for this step length only, which is why dampingStep records it.
    return std::clamp(1.0 - std::pow(1.0 / (1.0 + drag * step), 1.0 / step), 0.0, 1.0);
  };
  auto damping = [&](double drag) { return static_cast<btScalar>(convert(drag));
  };
  r.body->setDamping(damping(rb.drag()), damping(rb.angularDrag()));
  r.dampingStep = step;
}

// Body b then owns the entries from ownedStart[b] up to, not including, ownedStart[b + 1]. For
// colliders 0, 1, 2 owned by bodies 1, 0, 1 the starts are 0, 1, 3 and the list is 1, 0, 2.
// BuildBody reads both lists, so this must run after owners are resolved.
void PhysicsWorld::Impl::IndexOwnedColliders() {
  // A counting sort by owner that keeps slot order within each body.
  ownedStart.assign(bodies.size() + 1, 0);
  for (const ColliderRecord& c : colliders)
    if (c.collider && c.body >= 0) ++ownedStart[static_cast<size_t>(c.body) + 1];
  for (size_t b = 0; b < bodies.size(); ++b) ownedStart[b + 1] += ownedStart[b];
  ownedColliders.resize(static_cast<size_t>(ownedStart.back()));
  std::vector<int>& next = ownedNext;
  next.assign(ownedStart.begin(), ownedStart.end() - 1);
  for (size_t i = 0; i < colliders.size(); ++i) {
    const ColliderRecord& c = colliders[i];
    if (c.collider && c.body >= 0) ownedColliders[static_cast<size_t>(next[static_cast<size_t>(c.body)]++)] = static_cast<int>(i);
  }
}

// Collects the body's solid colliders as pieces, finds the center of mass, makes one shape around
// it, then creates or updates the Bullet body and puts it back in the world. The btRigidBody
// itself is reused on a rebuild, so its velocity and the constraints that refer to it survive.
void PhysicsWorld::Impl::BuildBody(int slot) {
  BodyRecord& r = bodies[static_cast<size_t>(slot)];
  Rigidbody& rb = *r.rigidbody;
  Transform& t = *rb.transform();
  const btQuaternion q = ToBt(t.rotation());
  const btVector3 p = ToBt(t.position());
  const btTransform toLocal = btTransform(q, p).inverse();

  struct Piece {
    Shape s;
    btTransform local;
    int collider;
  };
  // Kept per thread between builds, so rebuilding a body (a pooled copy entering the world again)
  // allocates nothing here once the largest body so far has been built.
  static thread_local std::vector<Piece> pieces;
  pieces.clear();
  double totalVolume = 0;
  float friction = 0.6f, bounciness = 0;
  for (int k = ownedStart[static_cast<size_t>(slot)]; k < ownedStart[static_cast<size_t>(slot) + 1]; ++k) {
    const size_t i = static_cast<size_t>(ownedColliders[static_cast<size_t>(k)]);
    ColliderRecord& c = colliders[i];
    // Triggers never add shape or mass to a body; Flush gives them a standalone object instead.
    if (c.collider->isTrigger()) continue;
    const Transform& ct = *c.collider->transform();
    Shape s = MakeShape(*c.collider, ct.lossyScale());
    if (!s.shape) continue;
    // A body has one friction and one bounciness, taken from its first solid collider in slot
    // order. With no such collider the defaults above stand.
    if (pieces.empty()) {
      friction = c.collider->friction();
      bounciness = c.collider->bounciness();
    }
    btTransform local = toLocal * PoseOf(ct) * btTransform(btQuaternion::getIdentity(), s.center);
    totalVolume += s.volume;
    pieces.push_back({std::move(s), local, static_cast<int>(i)});
  }

  btVector3 com(0, 0, 0);
  if (rb.customCenterOfMass_) {
    com = ToBt(rb.centerOfMass_);
  } else if (totalVolume > 0) {
    // The pieces' centers are weighted by volume: one of volume 1 at x = 0 and one of volume 3 at
    // x = 4 give x = 3.
    for (auto& piece : pieces) com += piece.local.getOrigin() * static_cast<btScalar>(piece.s.volume / totalVolume);
  }
  // Bullet reads a mass of 0 as immovable, so a dynamic body keeps at least a tiny one.
  const btScalar mass = std::max(rb.mass(), 1e-7f);

  // Out of the world before its old shapes go; they are released once the new one is in place.
  if (r.body && r.inWorld) {
    world->removeRigidBody(r.body.get());
    r.inWorld = false;
  }
  // The old parts move to a list kept per thread, so the record keeps its list's storage.
  static thread_local std::vector<std::unique_ptr<btCollisionShape>> oldParts;
  oldParts.clear();
  for (auto& part : r.parts) oldParts.push_back(std::move(part));
  std::unique_ptr<btCollisionShape> oldShape = std::move(r.shape);
  r.parts.clear();
  r.childColliders.clear();
  std::unique_ptr<btCollisionShape> shape;
  btVector3 inertia(0, 0, 0);
  // A lone piece can serve as the body's shape directly only if it is unrotated and centered on
  // the center of mass, as Bullet gives a body's shape no offset. Otherwise, for instance with a
  // custom center of mass elsewhere, even one collider needs a compound.
  bool single = pieces.size() == 1 &&
                pieces[0].local.getRotation().getAngleShortestPath() < btScalar(1e-4) &&
                (pieces[0].local.getOrigin() - com).length2() < btScalar(1e-10);
  if (single) {
    shape = std::move(pieces[0].s.shape);
    shape->calculateLocalInertia(mass, inertia);
    r.childColliders.push_back(pieces[0].collider);
    r.compound = false;
  } else {
    auto compound = std::make_unique<btCompoundShape>();
    for (auto& piece : pieces) {
      btTransform childPose(piece.local.getRotation(), piece.local.getOrigin() - com);
      // The compound stores only a plain pointer to the child. The record's parts list owns it and
      // must outlive the compound.
      compound->addChildShape(childPose, piece.s.shape.get());
      const btScalar m = totalVolume > 0 ? mass * static_cast<btScalar>(piece.s.volume / totalVolume) : 0;
      btVector3 own;
      piece.s.shape->calculateLocalInertia(m, own);
      const btMatrix3x3& rot = childPose.getBasis();
      const btVector3 d = childPose.getOrigin();
      for (int k = 0; k < 3; ++k) {
        btScalar rotated = 0;
        for (int j = 0; j < 3; ++j) rotated += rot[k][j] * rot[k][j] * own[j];
        // The piece's inertia is turned into the body's axes and then moved to the body's center
        // by the parallel axis rule. A mass of 2 at (3, 0, 0) adds nothing about x and 18 about y
        // and z. Products of inertia are dropped, since Bullet takes only a diagonal.
        inertia[k] += rotated + m * (d.length2() - d[k] * d[k]);
      }
      r.parts.push_back(std::move(piece.s.shape));
      r.childColliders.push_back(piece.collider);
    }
    if (pieces.empty()) inertia = btVector3(1, 1, 1) * (btScalar(0.1) * mass);
    shape = std::move(compound);
    r.compound = true;
  }
  pieces.clear();
  if (rb.customInertia_) inertia = ToBt(rb.inertia_);
  // Bullet treats an inertia of 0 as no rotation about that axis at all, so even a custom value is
  // held above it.
  for (int k = 0; k < 3; ++k) inertia[k] = std::max(inertia[k], btScalar(1e-7));

  const bool fresh = !r.body;
  // Must be compared before the record takes the new center below; the joints at the end depend on
  // the answer.
  const bool comMoved = (com - r.centerOfMass).length2() > btScalar(1e-12);
  if (fresh) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
    r.body = std::make_unique<btRigidBody>(info);
  }
  // The body must point to the new shape before the old one is released a few lines down.
  r.body->setCollisionShape(shape.get());
  r.shape = std::move(shape);
  oldShape.reset();  // the old compound first, then the parts it held
  oldParts.clear();
  r.centerOfMass = com;
  r.inertia = inertia;
  btRigidBody& b = *r.body;
  b.setUserIndex(kBodyObject);
  b.setUserIndex2(slot);
  // The single collider standing for the whole body, for the contact scan; -1 for a compound.
  b.setUserIndex3(r.compound || r.childColliders.size() != 1 ? -1 : r.childColliders[0]);

  if (rb.isKinematic()) {
    b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.setMassProps(0, btVector3(0, 0, 0));
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    b.setMassProps(mass, inertia);
    // Bullet ignores ordinary state changes while deactivation is disabled, so a body that was
    // kinematic has to be forced out of that state before it can ever sleep.
    if (b.getActivationState() == DISABLE_DEACTIVATION) b.forceActivationState(ACTIVE_TAG);
    b.activate(true);
  }
  rb.ApplySettings();
  b.setFriction(friction);
  b.setRestitution(bounciness);
  SetDamping(r, rb, lastStep);

  // Place the body where its object is (keeping the velocity of a rebuilt body).
  btTransform pose = BodyTransformFromObject(r, t);
  // The order matters for kinematic bodies: setCenterOfMassTransform takes their interpolation
  // pose from the current world transform. With that already set, both poses agree and Bullet
  // derives no velocity from the jump.
  b.setWorldTransform(pose);
  b.setInterpolationWorldTransform(pose);
  b.setCenterOfMassTransform(pose);
  b.updateInertiaTensor();
  r.layer = rb.gameObject()->layer();
  AddToWorld(b, r.layer, true, rb.detectCollisions());
  r.inWorld = true;
  r.poseVersion = t.poseVersion();
  r.currentPosition = r.previousPosition = t.position();
  r.currentRotation = r.previousRotation = t.rotation();
  r.dirty = false;
  // A constraint's frames are relative to the center of mass, so a shifted center would misplace
  // them. Flush builds joints after bodies, so the ones marked here are remade in the same pass.
  if (!fresh && comMoved)
    for (size_t i = 0; i < joints.size(); ++i)
      if (joints[i].joint && (joints[i].bodyA == slot || joints[i].bodyB == slot)) joints[i].dirty = true;
}

// Clears the dirty mark first and returns without a constraint when either end isn't ready. Such a
// joint waits until Flush sees unmadeJointsMayBuild and marks it again.
void PhysicsWorld::Impl::BuildJoint(int slot) {
  JointRecord& r = joints[static_cast<size_t>(slot)];
  DropJointConstraint(r);
  r.dirty = false;
  ConfigurableJoint& j = *r.joint;
  Rigidbody* own = j.GetComponent<Rigidbody>();
  if (!own || own->link_.world == nullptr || own->link_.slot < 0) return;
  Rigidbody* other = j.connectedBody();
  if (other && (other->link_.slot < 0 || other->link_.world != own->link_.world)) return;
  BodyRecord& a = bodies[static_cast<size_t>(own->link_.slot)];
  if (!a.body) return;
  BodyRecord* b = other ? &bodies[static_cast<size_t>(other->link_.slot)] : nullptr;
  if (b && !b->body) return;

  const Transform& ta = *own->transform();
  // The frames are taken from the objects' poses once, at the first successful build, and kept
  // relative to the objects rather than to their centers of mass. A later rebuild thus keeps the
  // original rest pose, however the bodies have moved since.
  if (!r.framesKnown) {
    // Joint frame: x = axis, y = secondary axis made perpendicular, z = x cross y.
    Vector3 x = j.axis().normalized();
    if (x.sqrMagnitude() < 0.5f) x = Vector3::right();
    Vector3 z = Vector3::Cross(x, j.secondaryAxis()).normalized();
    // A secondary axis parallel to x gives no cross product, so another is chosen: up, or forward
    // when x itself is nearly vertical.
    if (z.sqrMagnitude() < 0.5f) z = Vector3::Cross(x, std::fabs(x.y) < 0.9f ? Vector3::up() : Vector3::forward()).normalized();
    Vector3 y = Vector3::Cross(z, x).normalized();
    btQuaternion frameRotation = ToBt(Quaternion::LookRotation(z, y));
    const btTransform poseA = PoseOf(ta);
    const btVector3 worldAnchor = ToBt(ta.TransformPoint(j.anchor()));
    r.frameA = btTransform(frameRotation, poseA.inverse() * worldAnchor);
    // Both frames get this same world rotation, so the joint's angles start at zero in the pose it
    // was first built in, and limits and target rotation are measured from there.
    const btQuaternion worldFrame = poseA.getRotation() * frameRotation;
    if (b) {
      const Transform& tb = *other->transform();
      const btTransform poseB = PoseOf(tb);
      btVector3 worldConnected = worldAnchor;
      if (j.autoConfigureConnectedAnchor())
        j.connectedAnchor_ = tb.InverseTransformPoint(FromBt(worldAnchor));
      else
        worldConnected = ToBt(tb.TransformPoint(j.connectedAnchor()));
      r.frameB = btTransform(poseB.getRotation().inverse() * worldFrame, poseB.inverse() * worldConnected);
    } else {
      btVector3 worldConnected = worldAnchor;
      if (j.autoConfigureConnectedAnchor())
        j.connectedAnchor_ = FromBt(worldAnchor);
      else
        worldConnected = ToBt(j.connectedAnchor());
      r.frameB = btTransform(worldFrame, worldConnected);
    }
    r.framesKnown = true;
  }
  // Bullet expects frames from the center of mass: an anchor at (0, 1, 0) with the center at (0,
  // 0.25, 0) becomes (0, 0.75, 0). Without a connected body, frame B is already in world space and
  // fits Bullet's fixed body as it is.
  btTransform inA(r.frameA.getRotation(), r.frameA.getOrigin() - a.centerOfMass);
  btTransform inB = b ? btTransform(r.frameB.getRotation(), r.frameB.getOrigin() - b->centerOfMass) : r.frameB;
  btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
  r.constraint = std::make_unique<DrivenJointConstraint>(*a.body, bodyB, inA, inB);
  DrivenJointConstraint& c = *r.constraint;

  // Bullet reads equal limits as locked and a lower limit above the upper one as free, hence 1 and
  // -1 for free motion.
  auto linear = [&](ConfigurableJointMotion m, int axis) {
    if (m == ConfigurableJointMotion::Locked)
      c.setLimit(axis, 0, 0);
    else if (m == ConfigurableJointMotion::Limited)
      c.setLimit(axis, -j.linearLimit(), j.linearLimit());
    else
      c.setLimit(axis, 1, -1);
  };
  linear(j.xMotion(), 0);
  linear(j.yMotion(), 1);
  linear(j.zMotion(), 2);
  // Axes 3 to 5 are the rotations. The two limits are put in order and turned into radians, so 30
  // and -45 degrees become about -0.785 and 0.524.
  auto angular = [&](ConfigurableJointMotion m, int axis, float lo, float hi) {
    if (m == ConfigurableJointMotion::Locked)
      c.setLimit(axis, 0, 0);
    else if (m == ConfigurableJointMotion::Limited)
      c.setLimit(axis, std::min(lo, hi) * kDeg2Rad, std::max(lo, hi) * kDeg2Rad);
    else
      c.setLimit(axis, 1, -1);
  };
  angular(j.angularXMotion(), 3, j.lowAngularXLimit().limit, j.highAngularXLimit().limit);
  angular(j.angularYMotion(), 4, -j.angularYLimit().limit, j.angularYLimit().limit);
  angular(j.angularZMotion(), 5, -j.angularZLimit().limit, j.angularZLimit().limit);
  for (int axis = 0; axis < 6; ++axis) c.setParam(BT_CONSTRAINT_STOP_ERP, btScalar(0.8), axis);
  JointDrive d = j.slerpDrive();
  c.SetDrive(d.positionSpring, d.positionDamper, d.maximumForce);
  c.SetTarget(ToBt(j.targetRotation()));
  c.AddTo(*world, !j.enableCollision());
  // BuildBody looks up these slots to find the joints it must mark when a center of mass moves.
  r.bodyA = own->link_.slot;
  r.bodyB = b ? other->link_.slot : -1;
  a.body->activate(true);
}

// Each stage relies on the ones before it: owners decide which body a collider joins, bodies need
// their colliders, joints need built bodies, and the filter pass walks the finished write order.
void PhysicsWorld::Impl::Flush() {
  if (!anyDirty) return;
  anyDirty = false;
  if (topologyDirty) {
    topologyDirty = false;
    ResolveOwners();
  }
  for (size_t i = 0; i < colliders.size(); ++i) {
    ColliderRecord& c = colliders[i];
    if (!c.collider || !c.dirty) continue;
    c.dirty = false;
    c.trigger = c.collider->isTrigger();
    // A collider gets its own object when it has no body or is a trigger. A solid one with a body
    // lives in that body's shape, so a standalone object left from before is dropped, or it would
    // collide twice.
    if (c.body < 0 || c.collider->isTrigger())
      BuildStandalone(static_cast<int>(i));
    else
      DropStandalone(c);
  }
  bool indexed = false;
  for (size_t i = 0; i < bodies.size(); ++i)
    if (bodies[i].rigidbody && bodies[i].dirty) {
      // The index is made at most once per flush, and only if some body is rebuilt; owners don't
      // change during this loop.
      if (!indexed) IndexOwnedColliders();
      indexed = true;
      BuildBody(static_cast<int>(i));
    }
  if (unmadeJointsMayBuild) {
    unmadeJointsMayBuild = false;
    for (auto& j : joints)
      if (j.joint && !j.constraint) j.dirty = true;
  }
  for (size_t i = 0; i < joints.size(); ++i)
    if (joints[i].joint && joints[i].dirty) BuildJoint(static_cast<int>(i));
  if (orderDirty) {
    orderDirty = false;
    writeOrder.clear();
    for (size_t i = 0; i < bodies.size(); ++i)
      if (bodies[i].rigidbody) writeOrder.push_back(static_cast<int>(i));
    // A stable insertion sort by depth: the order std::stable_sort gives, without its buffer.
    for (size_t i = 1; i < writeOrder.size(); ++i) {
      const int slot = writeOrder[i];
      const int depth = bodies[static_cast<size_t>(slot)].depth;
      size_t j = i;
      // The strict comparison leaves equal depths in slot order. Slots 0, 1, 2 with depths 2, 0, 1
      // come out as 1, 2, 0.
      for (; j > 0 && bodies[static_cast<size_t>(writeOrder[j - 1])].depth > depth; --j) writeOrder[j] = writeOrder[j - 1];
      writeOrder[j] = slot;
    }
  }
  if (filtersDirty) {
    filtersDirty = false;
    // Bullet takes group and mask when an object is added, so a change in the layer masks or in
    // detectCollisions reaches existing objects only by removing and adding them again. Going
    // through writeOrder re-adds the bodies in a fixed order.
    for (int slot : writeOrder) {
      BodyRecord& r = bodies[static_cast<size_t>(slot)];
      if (!r.inWorld) continue;
      RemoveFromWorld(*r.body, true);
      AddToWorld(*r.body, r.layer, true, r.rigidbody->detectCollisions());
    }
    for (auto& c : colliders)
      if (c.object) {
        RemoveFromWorld(*c.object, false);
        AddToWorld(*c.object, c.layer, false, true);
      }
  }
}

}  // namespace engine
