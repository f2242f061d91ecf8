#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <typeinfo>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

// Manifold points closer than this count as touching.
constexpr btScalar kTouchDistance = btScalar(0.01);

btTransform PoseOf(const Transform& t) { return btTransform(ToBt(t.rotation()), ToBt(t.position())); }

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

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
    half = {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)};
    float smallest = std::min(half.x, std::min(half.y, half.z));
    if (smallest <= 0) return s;
    auto shape = std::make_unique<btBoxShape>(ToBt(half));
    shape->setMargin(std::min(btScalar(0.04), btScalar(0.1f * smallest)));
    s.center = ToBt(Vector3::Scale(box->center(), scale));
    s.volume = 8.0 * half.x * half.y * half.z;
    s.shape = std::move(shape);
  } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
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
    auto hull = std::make_unique<btConvexHullShape>();
    Vector3 lo = Vector3::Scale(mesh->vertices()[0], scale), hi = lo;
    for (Vector3 v : mesh->vertices()) {
      Vector3 p = Vector3::Scale(v, scale);
      lo = Vector3::Min(lo, p);
      hi = Vector3::Max(hi, p);
      hull->addPoint(ToBt(p), false);
    }
    Vector3 size = hi - lo;
    float smallest = std::min(size.x, std::min(size.y, size.z));
    if (smallest <= 0) return s;
    hull->setMargin(std::min(btScalar(0.02), btScalar(0.05f * smallest)));
    hull->recalcLocalAabb();
    s.volume = 0.5 * size.x * size.y * size.z;
    s.shape = std::move(hull);
  }
  return s;
}

}  // namespace

// Lets pairs through by the layer matrix (via the broadphase groups) and adds what Bullet leaves
// out: triggers meeting static colliders or kinematic bodies.
class LayerDispatcher : public btCollisionDispatcher {
 public:
  LayerDispatcher(btCollisionConfiguration* config, PhysicsWorld::Impl* impl) : btCollisionDispatcher(config), impl_(impl) {}

  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (!a->isActive() && !b->isActive()) return false;
    if (!a->checkCollideWith(b) || !b->checkCollideWith(a)) return false;
    const bool triggerA = !a->hasContactResponse(), triggerB = !b->hasContactResponse();
    if (!triggerA && !triggerB) return !(a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject());
    // A trigger: it needs a rigid body on one side, and never meets its own body.
    int ownerA = Owner(a), ownerB = Owner(b);
    if (ownerA < 0 && ownerB < 0) return false;
    return ownerA != ownerB;
  }

 private:
  int Owner(const btCollisionObject* o) const {
    if (o->getUserIndex() == kBodyObject) return o->getUserIndex2();
    if (o->getUserIndex() == kColliderObject) {
      int slot = o->getUserIndex2();
      if (slot >= 0 && slot < static_cast<int>(impl_->colliders.size())) return impl_->colliders[static_cast<size_t>(slot)].body;
    }
    return -1;
  }
  PhysicsWorld::Impl* impl_;
};

// ---------------------------------------------------------------------------------------------
// Impl: registration

PhysicsWorld::Impl::Impl() {
  dispatcher = std::make_unique<LayerDispatcher>(&config, this);
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), &broadphase, &solver, &config);
  world->setGravity(btVector3(0, btScalar(-9.81f), 0));
  world->setForceUpdateAllAabbs(false);
  for (auto& m : layerMasks) m = ~0u;
}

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

namespace {
template <class Rec>
int Allocate(std::vector<Rec>& list, std::vector<int>& freeList) {
  if (!freeList.empty()) {
    int slot = freeList.back();
    freeList.pop_back();
    return slot;
  }
  list.emplace_back();
  return static_cast<int>(list.size()) - 1;
}

int DepthOf(const Transform* t) {
  int d = 0;
  for (const Transform* p = t->parent(); p; p = p->parent()) ++d;
  return d;
}
}  // namespace

int PhysicsWorld::Impl::AddBody(Rigidbody& rb) {
  int slot = Allocate(bodies, freeBodies);
  BodyRecord& r = bodies[static_cast<size_t>(slot)];
  r = BodyRecord{};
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
  // Joints on this object or connected to it may now be made.
  for (auto& j : joints)
    if (j.joint && !j.constraint) j.dirty = true;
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
  bodies[static_cast<size_t>(slot)] = BodyRecord{};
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

namespace {
ColliderId MakeId(int slot, std::uint32_t generation) {
  return ColliderId{((generation & 0xFFFu) << ColliderId::kSlotBits) | static_cast<std::uint32_t>(slot + 1)};
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Impl: building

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
    world->removeCollisionObject(r.object.get());
    r.object.reset();
  }
  r.shape.reset();
}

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
    for (const Transform* t = r.collider->transform(); t && owner < 0; t = t->parent()) {
      if (auto* rb = t->gameObject()->GetComponent<Rigidbody>())
        if (rb->link_.slot >= 0) owner = rb->link_.slot;
    }
    if (owner != r.body) {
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

btTransform PhysicsWorld::Impl::BodyTransformFromObject(const BodyRecord& r, const Transform& t) const {
  btQuaternion q = ToBt(t.rotation());
  return btTransform(q, ToBt(t.position()) + quatRotate(q, r.centerOfMass));
}

void PhysicsWorld::Impl::SetDamping(BodyRecord& r, const Rigidbody& rb, double step) {
  // Bullet scales velocity by (1 - d)^step; we want 1 / (1 + drag * step) per step.
  auto convert = [step](double drag) {
    if (drag <= 0 || step <= 0) return 0.0;
    return std::clamp(1.0 - std::pow(1.0 / (1.0 + drag * step), 1.0 / step), 0.0, 1.0);
  };
  auto damping = [&](double drag) { return static_cast<btScalar>(convert(drag));
  };
  r.body->setDamping(damping(rb.drag()), damping(rb.angularDrag()));
  r.dampingStep = step;
}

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
  std::vector<Piece> pieces;
  double totalVolume = 0;
  float friction = 0.6f, bounciness = 0;
  for (size_t i = 0; i < colliders.size(); ++i) {
    ColliderRecord& c = colliders[i];
    if (!c.collider || c.body != slot || c.collider->isTrigger()) continue;
    const Transform& ct = *c.collider->transform();
    Shape s = MakeShape(*c.collider, ct.lossyScale());
    if (!s.shape) continue;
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
    for (auto& piece : pieces) com += piece.local.getOrigin() * static_cast<btScalar>(piece.s.volume / totalVolume);
  }
  const btScalar mass = std::max(rb.mass(), 1e-7f);

  // Out of the world before its old shapes go; they are released once the new one is in place.
  if (r.body && r.inWorld) {
    world->removeRigidBody(r.body.get());
    r.inWorld = false;
  }
  std::vector<std::unique_ptr<btCollisionShape>> oldParts = std::move(r.parts);
  std::unique_ptr<btCollisionShape> oldShape = std::move(r.shape);
  r.parts.clear();
  r.childColliders.clear();
  std::unique_ptr<btCollisionShape> shape;
  btVector3 inertia(0, 0, 0);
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
      compound->addChildShape(childPose, piece.s.shape.get());
      const btScalar m = totalVolume > 0 ? mass * static_cast<btScalar>(piece.s.volume / totalVolume) : 0;
      btVector3 own;
      piece.s.shape->calculateLocalInertia(m, own);
      const btMatrix3x3& rot = childPose.getBasis();
      const btVector3 d = childPose.getOrigin();
      for (int k = 0; k < 3; ++k) {
        btScalar rotated = 0;
        for (int j = 0; j < 3; ++j) rotated += rot[k][j] * rot[k][j] * own[j];
        inertia[k] += rotated + m * (d.length2() - d[k] * d[k]);
      }
      r.parts.push_back(std::move(piece.s.shape));
      r.childColliders.push_back(piece.collider);
    }
    if (pieces.empty()) inertia = btVector3(1, 1, 1) * (btScalar(0.1) * mass);
    shape = std::move(compound);
    r.compound = true;
  }
  if (rb.customInertia_) inertia = ToBt(rb.inertia_);
  for (int k = 0; k < 3; ++k) inertia[k] = std::max(inertia[k], btScalar(1e-7));

  const bool fresh = !r.body;
  const bool comMoved = (com - r.centerOfMass).length2() > btScalar(1e-12);
  if (fresh) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
    r.body = std::make_unique<btRigidBody>(info);
  }
  r.body->setCollisionShape(shape.get());
  r.shape = std::move(shape);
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
    if (b.getActivationState() == DISABLE_DEACTIVATION) b.forceActivationState(ACTIVE_TAG);
    b.activate(true);
  }
  rb.ApplySettings();
  b.setFriction(friction);
  b.setRestitution(bounciness);
  SetDamping(r, rb, lastStep);

  // Place the body where its object is (keeping the velocity of a rebuilt body).
  btTransform pose = BodyTransformFromObject(r, t);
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
  if (!fresh && comMoved)
    for (size_t i = 0; i < joints.size(); ++i)
      if (joints[i].joint && (joints[i].bodyA == slot || joints[i].bodyB == slot)) joints[i].dirty = true;
}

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
  if (!r.framesKnown) {
    // Joint frame: x = axis, y = secondary axis made perpendicular, z = x cross y.
    Vector3 x = j.axis().normalized();
    if (x.sqrMagnitude() < 0.5f) x = Vector3::right();
    Vector3 z = Vector3::Cross(x, j.secondaryAxis()).normalized();
    if (z.sqrMagnitude() < 0.5f) z = Vector3::Cross(x, std::fabs(x.y) < 0.9f ? Vector3::up() : Vector3::forward()).normalized();
    Vector3 y = Vector3::Cross(z, x).normalized();
    btQuaternion frameRotation = ToBt(Quaternion::LookRotation(z, y));
    const btTransform poseA = PoseOf(ta);
    const btVector3 worldAnchor = ToBt(ta.TransformPoint(j.anchor()));
    r.frameA = btTransform(frameRotation, poseA.inverse() * worldAnchor);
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
  btTransform inA(r.frameA.getRotation(), r.frameA.getOrigin() - a.centerOfMass);
  btTransform inB = b ? btTransform(r.frameB.getRotation(), r.frameB.getOrigin() - b->centerOfMass) : r.frameB;
  btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
  r.constraint = std::make_unique<DrivenJointConstraint>(*a.body, bodyB, inA, inB);
  DrivenJointConstraint& c = *r.constraint;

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
  r.bodyA = own->link_.slot;
  r.bodyB = b ? other->link_.slot : -1;
  a.body->activate(true);
}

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
    if (c.body < 0 || c.collider->isTrigger())
      BuildStandalone(static_cast<int>(i));
    else
      DropStandalone(c);
  }
  for (size_t i = 0; i < bodies.size(); ++i)
    if (bodies[i].rigidbody && bodies[i].dirty) BuildBody(static_cast<int>(i));
  for (size_t i = 0; i < joints.size(); ++i)
    if (joints[i].joint && joints[i].dirty) BuildJoint(static_cast<int>(i));
  if (orderDirty) {
    orderDirty = false;
    writeOrder.clear();
    for (size_t i = 0; i < bodies.size(); ++i)
      if (bodies[i].rigidbody) writeOrder.push_back(static_cast<int>(i));
    std::stable_sort(writeOrder.begin(), writeOrder.end(), [this](int x, int y) {
      return bodies[static_cast<size_t>(x)].depth < bodies[static_cast<size_t>(y)].depth;
    });
  }
  if (filtersDirty) {
    filtersDirty = false;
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

// ---------------------------------------------------------------------------------------------
// Impl: stepping

void PhysicsWorld::Impl::SyncIn(double step) {
  for (int slot : writeOrder) {
    BodyRecord& r = bodies[static_cast<size_t>(slot)];
    if (!r.inWorld) continue;
    Rigidbody& rb = *r.rigidbody;
    Transform& t = *r.transform;
    btRigidBody& b = *r.body;
    if (r.dampingStep != step) SetDamping(r, rb, step);
    int layer = r.object->layer();
    if (layer != r.layer) {
      r.layer = layer;
      RemoveFromWorld(b, true);
      AddToWorld(b, layer, true, rb.detectCollisions());
    }
    const bool moved = t.poseVersion() != r.poseVersion;
    if (moved || r.hasMovePosition || r.hasMoveRotation) {
      btQuaternion q = ToBt(r.hasMoveRotation ? r.moveRotation : t.rotation());
      btVector3 p = ToBt(r.hasMovePosition ? r.movePosition : t.position());
      btTransform pose(q, p + quatRotate(q, r.centerOfMass));
      if (rb.isKinematic()) {
        b.setWorldTransform(pose);  // Bullet derives the sweep velocity from the previous pose
      } else {
        b.setWorldTransform(pose);
        b.setInterpolationWorldTransform(pose);
        b.activate(true);
        r.hasMovePosition = r.hasMoveRotation = false;
      }
      r.poseVersion = t.poseVersion();
    }
    if (b.isActive()) {
      r.lastVelocity = b.getLinearVelocity();
      r.lastAngularVelocity = b.getAngularVelocity();
      r.lastCenter = b.getCenterOfMassPosition();
    } else {
      r.lastVelocity.setZero();
      r.lastAngularVelocity.setZero();
    }
    r.previousPosition = r.currentPosition;
    r.previousRotation = r.currentRotation;
  }
  for (auto& c : colliders) {
    if (!c.object) continue;
    Transform& t = *c.collider->transform();
    int layer = c.collider->gameObject()->layer();
    if (layer != c.layer) {
      c.layer = layer;
      RemoveFromWorld(*c.object, false);
      AddToWorld(*c.object, layer, false, true);
    }
    if (t.poseVersion() != c.poseVersion) {
      c.object->setWorldTransform(PoseOf(t) * btTransform(btQuaternion::getIdentity(), c.offset));
      c.poseVersion = t.poseVersion();
      world->updateSingleAabb(c.object.get());
    }
  }
}

void PhysicsWorld::Impl::SyncOut() {
  for (int slot : writeOrder) {
    BodyRecord& r = bodies[static_cast<size_t>(slot)];
    if (!r.inWorld) continue;
    Rigidbody& rb = *r.rigidbody;
    Transform& t = *r.transform;
    btRigidBody& b = *r.body;
    if (rb.isKinematic()) {
      if (r.hasMovePosition || r.hasMoveRotation) {
        Vector3 p = r.hasMovePosition ? r.movePosition : t.position();
        Quaternion q = r.hasMoveRotation ? r.moveRotation : t.rotation();
        r.hasMovePosition = r.hasMoveRotation = false;
        t.SetPositionAndRotation(p, q);
      }
      r.poseVersion = t.poseVersion();
      r.currentPosition = t.position();
      r.currentRotation = t.rotation();
      continue;
    }
    if (!b.isActive() && t.poseVersion() == r.poseVersion) continue;
    const btScalar maxW = rb.maxAngularVelocity();
    btVector3 w = b.getAngularVelocity();
    if (w.length2() > maxW * maxW) b.setAngularVelocity(w * (maxW / w.length()));
    const btTransform& pose = b.getWorldTransform();
    const btQuaternion q = pose.getRotation();
    r.currentPosition = FromBt(pose.getOrigin() - quatRotate(q, r.centerOfMass));
    r.currentRotation = FromBt(q);
    t.SetPositionAndRotation(r.currentPosition, r.currentRotation);
    r.poseVersion = t.poseVersion();
  }
}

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
    if (r.childColliders.size() == 1) slot = r.childColliders[0];
  } else if (childIndex >= 0 && childIndex < static_cast<int>(r.childColliders.size())) {
    slot = r.childColliders[static_cast<size_t>(childIndex)];
  }
  if (slot < 0) return -1;
  const ColliderRecord& c = colliders[static_cast<size_t>(slot)];
  return (c.collider && c.body == bodySlot) ? slot : -1;
}

Collider* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* o, int childIndex) const {
  int slot = ColliderSlotOf(o, childIndex);
  return slot < 0 ? nullptr : colliders[static_cast<size_t>(slot)].collider;
}

bool PhysicsWorld::Impl::IsTrigger(int slot) const { return colliders[static_cast<size_t>(slot)].collider->isTrigger(); }

bool PhysicsWorld::Impl::PassesLayer(int slot, int layerMask) const {
  int layer = std::clamp(colliders[static_cast<size_t>(slot)].collider->gameObject()->layer(), 0, 31);
  return (static_cast<std::uint32_t>(layerMask) & (1u << layer)) != 0;
}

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
// Whether a Bullet object is a dynamic body that is awake.
bool AwakeDynamic(const btCollisionObject* o) { return !o->isStaticOrKinematicObject() && o->isActive(); }
}  // namespace

int PhysicsWorld::Impl::SingleColliderSlotOf(const btCollisionObject* o) const {
  // Kept current by every build; read only right after a step, when nothing is pending.
  const int slot = o->getUserIndex3();
  if (slot < 0 || slot >= static_cast<int>(colliders.size()) || !colliders[static_cast<size_t>(slot)].collider) return -1;
  return slot;
}

void PhysicsWorld::Impl::CollectTouches() {
  scratch.clear();
  touchPoints.clear();
  const int manifolds = dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const bool asleep = !AwakeDynamic(o0) && !AwakeDynamic(o1);
    // Plain shapes on both sides: one pair for the whole manifold.
    const int single0 = SingleColliderSlotOf(o0), single1 = SingleColliderSlotOf(o1);
    const bool plain = single0 >= 0 && single1 >= 0;
    std::uint64_t lastKey = 0;
    bool swap = false;
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() > kTouchDistance) continue;
      std::uint64_t key = lastKey;
      if (!plain || scratch.empty() || lastKey == 0) {
        const int s0 = plain ? single0 : ColliderSlotOf(o0, pt.m_index0);
        const int s1 = plain ? single1 : ColliderSlotOf(o1, pt.m_index1);
        if (s0 < 0 || s1 < 0 || s0 == s1) continue;
        const ColliderRecord& c0 = colliders[static_cast<size_t>(s0)];
        const ColliderRecord& c1 = colliders[static_cast<size_t>(s1)];
        const ColliderId id0 = MakeId(s0, c0.generation), id1 = MakeId(s1, c1.generation);
        const bool swapped = id1.value < id0.value;
        const ColliderId a = swapped ? id1 : id0, b = swapped ? id0 : id1;
        key = (static_cast<std::uint64_t>(a.value) << 32) | b.value;
        if (key != lastKey) {
          lastKey = key;
          swap = swapped;
          scratch.emplace_back();
          TouchPair& pair = scratch.back();
          pair.key = key;
          pair.a = a;
          pair.b = b;
          pair.trigger = c0.trigger || c1.trigger;
          pair.asleep = asleep;
          pair.first = static_cast<std::uint32_t>(touchPoints.size());
          if (!asleep) {
            const btVector3 at = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5);
            auto velocityAt = [&](const ColliderRecord& c) {
              if (c.body < 0) return btVector3(0, 0, 0);
              const BodyRecord& r = bodies[static_cast<size_t>(c.body)];
              return r.lastVelocity + r.lastAngularVelocity.cross(at - r.lastCenter);
            };
            pair.velocityA = velocityAt(swapped ? c1 : c0);
            pair.velocityB = velocityAt(swapped ? c0 : c1);
          }
        }
      }
      TouchPair& pair = scratch.back();
      if (pair.asleep) {
        if (plain) break;  // only its existence matters while it sleeps
        continue;
      }
      if (pair.count >= Collision::kMaxContacts) continue;
      ++pair.count;
      TouchPoint& tp = touchPoints.emplace_back();
      // Bullet's normal points from body 1 to body 0; ours from b to a.
      tp.normal = swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
      tp.point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5);
      tp.separation = pt.getDistance();
    }
  }
  // Sort by key; several manifolds (compound children) may feed one pair: merge them.
  // Manifolds keep their order from step to step, so the last sorting usually still holds.
  bool same = lastKeys.size() == scratch.size();
  for (size_t i = 0; same && i < scratch.size(); ++i) same = lastKeys[i] == scratch[i].key;
  if (!same) {
    lastKeys.resize(scratch.size());
    order.resize(scratch.size());
    for (size_t i = 0; i < scratch.size(); ++i) {
      lastKeys[i] = scratch[i].key;
      order[i] = {scratch[i].key, static_cast<std::uint32_t>(i)};
    }
    std::sort(order.begin(), order.end());
  }
  touching.clear();
  for (const auto& entry : order) {
    const TouchPair& pair = scratch[entry.second];
    if (!touching.empty() && touching.back().key == pair.key) {
      TouchPair& into = touching.back();
      into.asleep = into.asleep && pair.asleep;
      // Gather both runs of points into one at the end of the list.
      const int room = std::min(pair.count, Collision::kMaxContacts - into.count);
      if (room > 0) {
        const std::uint32_t start = static_cast<std::uint32_t>(touchPoints.size());
        for (int k = 0; k < into.count; ++k) touchPoints.push_back(touchPoints[into.first + static_cast<std::uint32_t>(k)]);
        for (int k = 0; k < room; ++k) touchPoints.push_back(touchPoints[pair.first + static_cast<std::uint32_t>(k)]);
        into.first = start;
        into.count += room;
      }
      continue;
    }
    touching.push_back(pair);
  }
}

namespace {

enum class Phase { Enter, Stay, Exit };

// Refreshes the list of listener components on `go` when its components changed.
const std::vector<Component*>& Listeners(GameObject& go, ListenerCache& cache, long step) {
  if (cache.known && cache.checkedStep == step) return cache.listeners;
  cache.checkedStep = step;
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* p) {
    h ^= static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
    h *= 1099511628211ull;
  };
  const auto& components = go.components();
  for (const auto& c : components) {
    mix(c.get());
    mix(&typeid(*c));
  }
  if (!cache.known || cache.signature != h) {
    cache.listeners.clear();
    for (const auto& c : components)
      if (dynamic_cast<CollisionListener*>(c.get())) cache.listeners.push_back(c.get());
    cache.signature = h;
    cache.known = true;
  }
  return cache.listeners;
}

}  // namespace

bool PhysicsWorld::Impl::HasListeners(ColliderId id) {
  Collider* c = ColliderAt(id);
  if (!c) return false;
  ColliderRecord& rec = colliders[static_cast<size_t>(id.slot())];
  if (!Listeners(*c->gameObject(), rec.listeners, dispatchCount).empty()) return true;
  if (rec.body < 0) return false;
  BodyRecord& body = bodies[static_cast<size_t>(rec.body)];
  return body.rigidbody->gameObject() != c->gameObject() &&
         !Listeners(*body.rigidbody->gameObject(), body.listeners, dispatchCount).empty();
}

void PhysicsWorld::Impl::Dispatch() {
  ++dispatchCount;
  Collision collision;
  // Calls `fn` on every live listener of collider slot `slot` (its object, then its body's object)
  // while `other` is still there.
  auto notify = [&](ColliderId self, ColliderId other, auto&& fn) {
    for (int pass = 0; pass < 2; ++pass) {
      Collider* c = ColliderAt(self);
      if (!c || !ColliderAt(other)) return;
      ColliderRecord& rec = colliders[static_cast<size_t>(self.slot())];
      GameObject* go = c->gameObject();
      ListenerCache* cache = &rec.listeners;
      if (pass == 1) {
        if (rec.body < 0) return;
        BodyRecord& body = bodies[static_cast<size_t>(rec.body)];
        if (body.rigidbody->gameObject() == go) return;
        go = body.rigidbody->gameObject();
        cache = &body.listeners;
      }
      const std::vector<Component*>& list = Listeners(*go, *cache, dispatchCount);
      if (list.empty()) continue;
      // Copy: a callback may change the object's components.
      Component* found[8];
      const size_t n = std::min(list.size(), std::size(found));
      std::copy_n(list.begin(), n, found);
      Ref<GameObject> alive(go);
      for (size_t i = 0; i < n && alive; ++i) {
        if (!ColliderAt(self) || !ColliderAt(other)) return;
        if (found[i]->alive() && found[i]->isActiveAndEnabled()) fn(*dynamic_cast<CollisionListener*>(found[i]));
      }
    }
  };
  auto dynamicSide = [&](const Collider& c) {
    const ColliderRecord& rec = colliders[static_cast<size_t>(c.link_.slot)];
    return rec.body >= 0 && !bodies[static_cast<size_t>(rec.body)].rigidbody->isKinematic();
  };
  auto send = [&](const TouchPair& pair, Phase phase) {
    for (int side = 0; side < 2; ++side) {
      const ColliderId selfId = side == 0 ? pair.a : pair.b, otherId = side == 0 ? pair.b : pair.a;
      Collider* self = ColliderAt(selfId);
      Collider* other = ColliderAt(otherId);
      if (!self || !other) return;
      if (!HasListeners(selfId)) continue;
      if (pair.trigger) {
        notify(selfId, otherId, [&](CollisionListener& l) {
          if (phase == Phase::Enter) l.OnTriggerEnter(*other);
          else if (phase == Phase::Stay) l.OnTriggerStay(*other);
          else l.OnTriggerExit(*other);
        });
        continue;
      }
      if (!dynamicSide(*self) && !dynamicSide(*other)) return;
      collision.collider = other;
      collision.rigidbody = other->attachedRigidbody();
      const btVector3 mine = side == 0 ? pair.velocityA : pair.velocityB;
      const btVector3 theirs = side == 0 ? pair.velocityB : pair.velocityA;
      collision.relativeVelocity = phase == Phase::Exit ? Vector3{} : FromBt(theirs - mine);
      collision.contactCount = phase == Phase::Exit ? 0 : pair.count;
      for (int k = 0; k < collision.contactCount; ++k) {
        const TouchPoint& tp = touchPoints[pair.first + static_cast<std::uint32_t>(k)];
        ContactPoint& cp = collision.contactBuffer[static_cast<size_t>(k)];
        cp.point = FromBt(tp.point);
        cp.normal = FromBt(side == 0 ? tp.normal : -tp.normal);
        cp.separation = static_cast<float>(tp.separation);
        cp.thisCollider = self;
        cp.otherCollider = other;
      }
      notify(selfId, otherId, [&](CollisionListener& l) {
        if (phase == Phase::Enter) l.OnCollisionEnter(collision);
        else if (phase == Phase::Stay) l.OnCollisionStay(collision);
        else l.OnCollisionExit(collision);
      });
    }
  };
  // Ended touches first, then new and continuing ones, each in key order. A touch that is asleep
  // now stays a touch but sends nothing until it wakes.
  size_t i = 0, k = 0;
  while (i < previous.size()) {
    while (k < touching.size() && touching[k].key < previous[i].key) ++k;
    if (k >= touching.size() || touching[k].key != previous[i].key) send(previous[i], Phase::Exit);
    ++i;
  }
  i = 0;
  for (size_t t = 0; t < touching.size(); ++t) {
    const std::uint64_t key = touching[t].key;
    while (i < previous.size() && previous[i].key < key) ++i;
    const bool was = i < previous.size() && previous[i].key == key;
    if (!was)
      send(touching[t], Phase::Enter);
    else if (!touching[t].asleep)
      send(touching[t], Phase::Stay);
  }
  std::swap(previous, touching);
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Simulate(float step) {
  if (step <= 0) return;
  if (dispatching_) {
    Log::Warning("PhysicsWorld::Simulate called from a physics notification; ignored");
    return;
  }
  Impl& m = *impl_;
  m.Flush();
  m.lastStep = step;
  m.SyncIn(step);
  m.world->stepSimulation(step, 0, step);
  m.SyncOut();
  simulatedTime_ += step;
  ++stepCount_;
  m.CollectTouches();
  dispatching_ = true;
  m.Dispatch();
  dispatching_ = false;
}

void PhysicsWorld::SyncPending() { impl_->Flush(); }

Vector3 PhysicsWorld::gravity() const { return FromBt(impl_->world->getGravity()); }

void PhysicsWorld::set_gravity(Vector3 g) {
  impl_->world->setGravity(ToBt(g));
  for (auto& r : impl_->bodies)
    if (r.body && r.rigidbody && r.rigidbody->useGravity()) r.body->setGravity(ToBt(g));
}

int PhysicsWorld::solverIterations() const { return impl_->world->getSolverInfo().m_numIterations; }

void PhysicsWorld::set_solverIterations(int n) { impl_->world->getSolverInfo().m_numIterations = std::max(1, n); }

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

namespace {

struct RayCallback : btCollisionWorld::RayResultCallback {
  PhysicsWorld::Impl* impl = nullptr;
  int mask = kDefaultRaycastLayers;
  bool triggers = false;
  std::vector<RaycastHit>* all = nullptr;
  btVector3 from, to;
  btScalar length = 0;
  RaycastHit best;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return proxy->m_collisionFilterGroup != 0; }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& res, bool normalInWorldSpace) override {
    int child = res.m_localShapeInfo ? res.m_localShapeInfo->m_triangleIndex : -1;
    int slot = impl->ColliderSlotOf(res.m_collisionObject, child);
    if (slot < 0 || !impl->PassesLayer(slot, mask) || (!triggers && impl->IsTrigger(slot))) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? res.m_hitNormalLocal
                                     : res.m_collisionObject->getWorldTransform().getBasis() * res.m_hitNormalLocal;
    if (n.length2() > 0) n.normalize();
    RaycastHit hit;
    hit.collider = impl->colliders[static_cast<size_t>(slot)].collider;
    hit.rigidbody = hit.collider->attachedRigidbody();
    hit.point = FromBt(from.lerp(to, res.m_hitFraction));
    hit.normal = FromBt(n);
    hit.distance = static_cast<float>(res.m_hitFraction * length);
    if (all) {
      all->push_back(hit);
      return m_closestHitFraction;
    }
    if (res.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = res.m_hitFraction;
      m_collisionObject = res.m_collisionObject;
      best = hit;
    }
    return m_closestHitFraction;
  }
};

bool PrepareRay(Vector3 origin, Vector3 direction, float maxDistance, btVector3& from, btVector3& to, btScalar& length) {
  Vector3 d = direction.normalized();
  if (d.sqrMagnitude() == 0 || !(maxDistance > 0)) return false;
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
  impl_->Flush();
  cb.impl = impl_.get();
  cb.mask = layerMask;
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
  out.clear();
  RayCallback cb;
  if (!PrepareRay(origin, direction, maxDistance, cb.from, cb.to, cb.length)) return 0;
  impl_->Flush();
  cb.impl = impl_.get();
  cb.mask = layerMask;
  cb.triggers = q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && queriesHitTriggers_);
  cb.all = &out;
  impl_->world->rayTest(cb.from, cb.to, cb);
  std::sort(out.begin(), out.end(), [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
  return static_cast<int>(out.size());
}

}  // namespace engine
