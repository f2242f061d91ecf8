/*
 * Links a rigidbody component to its record and Bullet body in the physics world, and carries
 * settings, motion and forces across. Enabling takes a slot in the world and disabling gives it
 * back; in between, the link leads to the record. Some setters change the built body in place,
 * while others mark the record so that the next flush rebuilds it. Motion and force calls flush
 * first and thus act on an up-to-date body. Requested moves wait in the record until the world
 * synchronizes poses around a step. Without a world, settings are still stored, but forces and
 * velocities have no effect.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_internal.h"

namespace engine {

namespace {
// Null while the component is not registered. The pointer leads into a vector that can grow when a
// body is added, so look it up afresh instead of keeping it.
BodyRecord* RecordOf(PhysicsWorld* world, int slot) {
  if (!world || slot < 0) return nullptr;
  return &world->impl().bodies[static_cast<size_t>(slot)];
}
}  // namespace

void Rigidbody::OnEnable() {
  PhysicsWorld* world = engine().Get<PhysicsWorld>();
  // A link that is already set means the body has a slot; registering again would take a second
  // one.
  if (!world || link_.world) return;
  link_.world = world;
  link_.slot = world->impl().AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (!link_.world) return;
  PhysicsWorld* world = link_.world;
  int slot = link_.slot;
  // The link is cleared before the record goes, so during the removal this component already
  // counts as unregistered.
  link_ = Link{};
  world->impl().RemoveBody(slot);
}

// Does nothing if the component was disabled before, since the link is then empty.
Rigidbody::~Rigidbody() { OnDisable(); }

// The record is looked up after the flush because it is the flush that builds the body. Even a
// plain getter that comes through here can therefore set off pending rebuilds.
btRigidBody* Rigidbody::Built() const {
  if (!link_.world) return nullptr;
  link_.world->impl().Flush();
  BodyRecord* r = RecordOf(link_.world, link_.slot);
  return r ? r->body.get() : nullptr;
}

// Pushes the settings Bullet can change on an existing body. It does not flush, and without a
// built body it returns at once.
void Rigidbody::ApplySettings() {
  BodyRecord* r = RecordOf(link_.world, link_.slot);
  if (!r || !r->body) return;
  btRigidBody& b = *r->body;
  auto factor = [this](std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    // Bullet multiplies motion by these factors: 0 holds a frozen axis, 1 leaves it free.
    return btVector3((constraints_ & x) ? 0 : 1, (constraints_ & y) ? 0 : 1, (constraints_ & z) ? 0 : 1);
  };
  b.setLinearFactor(factor(kFreezePositionX, kFreezePositionY, kFreezePositionZ));
  b.setAngularFactor(factor(kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ));
  if (useGravity_) {
    b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(link_.world->impl().world->getGravity());
  } else {
    // The flag stops the Bullet world from giving the body its own gravity again, for instance
    // when the body is re-added.
    b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(btVector3(0, 0, 0));
  }
  if (ccdMode_ != CollisionDetectionMode::Discrete && r->shape) {
    btVector3 lo, hi;
    r->shape->getAabb(btTransform::getIdentity(), lo, hi);
    // The sweep is sized by the thinnest side. Half extents of 1, 0.5 and 0.2 give a motion
    // threshold of 0.1 and a swept sphere of radius 0.16.
    btVector3 half = (hi - lo) * btScalar(0.5);
    btScalar smallest = std::min(half.x(), std::min(half.y(), half.z()));
    b.setCcdMotionThreshold(smallest * btScalar(0.5));
    b.setCcdSweptSphereRadius(smallest * btScalar(0.8));
  } else {
    // A threshold of zero turns the sweep off in Bullet.
    b.setCcdMotionThreshold(0);
    b.setCcdSweptSphereRadius(0);
  }
  if (link_.world->frictionAnchors())
    b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_HAS_FRICTION_ANCHOR);
  else
    b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_HAS_FRICTION_ANCHOR);
  link_.world->impl().SetDamping(*r, *this, link_.world->impl().lastStep);
}

namespace {
// This just marks the body, so several changes in a row cost one rebuild at the next flush.
void Rebuild(PhysicsWorld* world, int slot) {
  if (world && slot >= 0) world->impl().MarkBodyDirty(slot);
}
}  // namespace

void Rigidbody::set_mass(float m) {
  // Kept above zero because Bullet takes a mass of zero to mean a static body.
  mass_ = std::max(m, 1e-7f);
  Rebuild(link_.world, link_.slot);
}
void Rigidbody::set_drag(float d) {
  drag_ = std::max(d, 0.0f);
  ApplySettings();
}
void Rigidbody::set_angularDrag(float d) {
  angularDrag_ = std::max(d, 0.0f);
  ApplySettings();
}
void Rigidbody::set_useGravity(bool on) {
  useGravity_ = on;
  ApplySettings();
  // A sleeping body would otherwise hang in place after gravity is switched on.
  WakeUp();
}
void Rigidbody::set_isKinematic(bool on) {
  if (isKinematic_ == on) return;
  isKinematic_ = on;
  Rebuild(link_.world, link_.slot);
}
void Rigidbody::set_constraints(std::uint32_t flags) {
  constraints_ = flags;
  ApplySettings();
}
void Rigidbody::set_collisionDetectionMode(CollisionDetectionMode m) {
  ccdMode_ = m;
  ApplySettings();
}
void Rigidbody::set_detectCollisions(bool on) {
  if (detectCollisions_ == on) return;
  detectCollisions_ = on;
  Rebuild(link_.world, link_.slot);
}
void Rigidbody::set_centerOfMass(Vector3 c) {
  centerOfMass_ = c;
  customCenterOfMass_ = true;
  Rebuild(link_.world, link_.slot);
}
void Rigidbody::ResetCenterOfMass() {
  customCenterOfMass_ = false;
  Rebuild(link_.world, link_.slot);
}
void Rigidbody::set_inertiaTensor(Vector3 diag) {
  inertia_ = diag;
  customInertia_ = true;
  Rebuild(link_.world, link_.slot);
}
void Rigidbody::ResetInertiaTensor() {
  customInertia_ = false;
  Rebuild(link_.world, link_.slot);
}

Vector3 Rigidbody::centerOfMass() const {
  // A custom centre is known without a body. The automatic one is read from the record after a
  // build, and is zero when there is no body.
  if (customCenterOfMass_) return centerOfMass_;
  if (!Built()) return {};
  return FromBt(RecordOf(link_.world, link_.slot)->centerOfMass);
}

Vector3 Rigidbody::worldCenterOfMass() const {
  if (btRigidBody* b = Built()) return FromBt(b->getCenterOfMassPosition());
  return transform()->TransformPoint(centerOfMass_);
}

Vector3 Rigidbody::inertiaTensor() const {
  if (customInertia_) return inertia_;
  if (!Built()) return {};
  return FromBt(RecordOf(link_.world, link_.slot)->inertia);
}

Vector3 Rigidbody::velocity() const {
  btRigidBody* b = Built();
  return b ? FromBt(b->getLinearVelocity()) : Vector3{};
}
void Rigidbody::set_velocity(Vector3 v) {
  if (btRigidBody* b = Built(); b && !isKinematic_) {
    // The factor removes frozen axes: with Y frozen, (3, 4, 0) becomes (3, 0, 0). A zero velocity
    // does not wake the body.
    b->setLinearVelocity(ToBt(v) * b->getLinearFactor());
    if (v.sqrMagnitude() > 0) b->activate(true);
  }
}
Vector3 Rigidbody::angularVelocity() const {
  btRigidBody* b = Built();
  return b ? FromBt(b->getAngularVelocity()) : Vector3{};
}
void Rigidbody::set_angularVelocity(Vector3 w) {
  if (btRigidBody* b = Built(); b && !isKinematic_) {
    b->setAngularVelocity(ToBt(w) * b->getAngularFactor());
    if (w.sqrMagnitude() > 0) b->activate(true);
  }
}
Vector3 Rigidbody::GetPointVelocity(Vector3 p) const {
  btRigidBody* b = Built();
  // Adds the turning part, angular velocity crossed with the offset from the centre of mass.
  // Spinning at 2 about z, a point 1 along x gains 2 along y.
  return b ? FromBt(b->getVelocityInLocalPoint(ToBt(p) - b->getCenterOfMassPosition())) : Vector3{};
}

Vector3 Rigidbody::position() const {
  BodyRecord* r = RecordOf(link_.world, link_.slot);
  // A dynamic body reports a requested position at once, before SyncIn applies it. A kinematic one
  // reports its transform until SyncOut has moved it.
  if (r && r->hasMovePosition && !isKinematic_) return r->movePosition;
  return transform()->position();
}
Quaternion Rigidbody::rotation() const {
  BodyRecord* r = RecordOf(link_.world, link_.slot);
  if (r && r->hasMoveRotation && !isKinematic_) return r->moveRotation;
  return transform()->rotation();
}
// An unregistered body moves immediately. Otherwise the target waits for the next step, and a
// later call replaces an earlier one.
void Rigidbody::MovePosition(Vector3 p) {
  BodyRecord* r = RecordOf(link_.world, link_.slot);
  if (!r) {
    transform()->set_position(p);
    return;
  }
  r->hasMovePosition = true;
  r->movePosition = p;
}
void Rigidbody::MoveRotation(const Quaternion& q) {
  BodyRecord* r = RecordOf(link_.world, link_.slot);
  if (!r) {
    transform()->set_rotation(q);
    return;
  }
  r->hasMoveRotation = true;
  r->moveRotation = q.normalized();
}

void Rigidbody::ApplyForce(Vector3 force, ForceMode mode) {
  btRigidBody* b = Built();
  if (!b || isKinematic_) return;
  btVector3 f = ToBt(force);
  // Force and Acceleration act over the coming step, the other two change velocity at once. With
  // mass 2 and a value of 3, Force accelerates by 1.5 and Acceleration by 3; Impulse adds a speed
  // of 1.5 and VelocityChange adds 3.
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(f); break;
    case ForceMode::Acceleration: b->applyCentralForce(f * mass_); break;
    case ForceMode::Impulse: b->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: b->applyCentralImpulse(f * mass_); break;
  }
  b->activate(true);
}

void Rigidbody::ApplyTorque(Vector3 torque, ForceMode mode) {
  btRigidBody* b = Built();
  if (!b || isKinematic_) return;
  btVector3 t = ToBt(torque);
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
    // Scale by the inertia about the body's principal axes, so that the angular change is `torque`.
    const btMatrix3x3& basis = b->getWorldTransform().getBasis();
    btVector3 local = basis.transpose() * t;
    btVector3 inv = b->getInvInertiaDiagLocal();
    // Dividing by the inverse inertia cancels Bullet's later multiplication: 3 with an inverse of
    // 0.5 becomes 6, which turns the body by 3 again. An axis with inverse 0 cannot turn and gets
    // 0, avoiding the division.
    for (int k = 0; k < 3; ++k) local[k] = inv[k] > 0 ? local[k] / inv[k] : 0;
    t = basis * local;
  }
  if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
    b->applyTorque(t);
  else
    b->applyTorqueImpulse(t);
  b->activate(true);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) { ApplyForce(force, mode); }
void Rigidbody::AddRelativeForce(Vector3 f, ForceMode mode) { ApplyForce(transform()->TransformDirection(f), mode); }
void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) { ApplyTorque(torque, mode); }
void Rigidbody::AddRelativeTorque(Vector3 t, ForceMode mode) { ApplyTorque(transform()->TransformDirection(t), mode); }

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 at, ForceMode mode) {
  btRigidBody* b = Built();
  if (!b || isKinematic_) return;
  ApplyForce(force, mode);
  Vector3 arm = at - FromBt(b->getCenterOfMassPosition());
  Vector3 torque = Vector3::Cross(arm, force);
  // Acceleration and velocity change act per unit mass on the linear part; the turning part of
  // the same push is the torque of the force they amount to.
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) torque *= mass_;
  // The torque already includes the mass, so the mode is changed to one ApplyTorque does not scale
  // by inertia. For mass 2, an acceleration of 3 along y applied 1 along x from the centre gives a
  // torque of 6 about z.
  ApplyTorque(torque, mode == ForceMode::Acceleration ? ForceMode::Force
                      : mode == ForceMode::VelocityChange ? ForceMode::Impulse : mode);
}

void Rigidbody::AddExplosionForce(float force, Vector3 centre, float radius, float upwardsModifier, ForceMode mode) {
  btRigidBody* b = Built();
  if (!b || isKinematic_) return;
  Vector3 com = FromBt(b->getCenterOfMassPosition());
  float distance = Vector3::Distance(com, centre);
  float scale = 1;
  // The push fades linearly: at distance 4 of radius 10 the scale is 0.6, and from the radius
  // outwards nothing happens. A radius of zero or less means full force at any distance.
  if (radius > 0) {
    if (distance >= radius) return;
    scale = 1 - distance / radius;
  }
  // Lowering the origin tilts the push upwards. The fading above still uses the real centre.
  Vector3 from = centre - Vector3::up() * upwardsModifier;
  Vector3 dir = (com - from).normalized();
  // A body exactly at the origin has no direction away from it, so it is pushed up.
  if (dir.sqrMagnitude() == 0) dir = Vector3::up();
  ApplyForce(dir * (force * scale), mode);
}

bool Rigidbody::IsSleeping() const {
  btRigidBody* b = Built();
  return b && b->getActivationState() == ISLAND_SLEEPING;
}
void Rigidbody::Sleep() {
  btRigidBody* b = Built();
  if (!b || isKinematic_) return;
  // Motion is cleared first so that the body does not resume its old velocity when it wakes.
  b->setLinearVelocity(btVector3(0, 0, 0));
  b->setAngularVelocity(btVector3(0, 0, 0));
  b->setActivationState(ISLAND_SLEEPING);
}
void Rigidbody::WakeUp() {
  // Goes to the record directly, so waking never sets off a flush; a body not built yet is left
  // alone.
  BodyRecord* r = RecordOf(link_.world, link_.slot);
  if (r && r->body && !isKinematic_) r->body->activate(true);
}

void Rigidbody::InterpolatedPose(float alpha, Vector3& position, Quaternion& rotation) const {
  BodyRecord* r = RecordOf(link_.world, link_.slot);
  if (!r || interpolation_ == RigidbodyInterpolation::None) {
    position = transform()->position();
    rotation = transform()->rotation();
    return;
  }
  if (interpolation_ == RigidbodyInterpolation::Interpolate) {
    float a = std::clamp(alpha, 0.0f, 1.0f);
    // Blends the poses before and after the last step: from x 1 to x 3 with alpha 0.25 gives 1.5.
    // Alpha is clamped, so the result stays between them.
    position = Vector3::LerpUnclamped(r->previousPosition, r->currentPosition, a);
    rotation = Quaternion::Slerp(r->previousRotation, r->currentRotation, a);
    return;
  }
  // Extrapolate: run ahead of the last pose along the current motion for alpha steps.
  const float step = r->dampingStep > 0 ? static_cast<float>(r->dampingStep) : 0.02f;
  Vector3 v = velocity(), w = angularVelocity();
  // With x 3, a speed of 2, alpha 0.5 and a step of 0.02 the result is 3.02. Alpha is not clamped
  // here.
  position = r->currentPosition + v * (alpha * step);
  float angle = w.magnitude() * alpha * step * kRad2Deg;
  // The turn is about a world axis and so goes on the left. Without rotation there is no axis to
  // normalize, and the last rotation is used as it is.
  rotation = angle > 0 ? Quaternion::AngleAxis(angle, w.normalized()) * r->currentRotation : r->currentRotation;
}

}  // namespace engine
