/*
 * Ties a joint component to a Bullet constraint through the world and slot in link_. Changed marks
 * the joint dirty for the world to deal with, while the drive and target setters write straight
 * into an existing constraint.
 */
#include "engine/physics/configurable_joint.h"

#include "engine/core/engine.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"

namespace engine {

void ConfigurableJoint::OnEnable() {
  PhysicsWorld* world = engine().Get<PhysicsWorld>();
  if (!world || link_.world) return;
  link_.world = world;
  link_.slot = world->impl().AddJoint(*this);
}

void ConfigurableJoint::OnDisable() {
  if (!link_.world) return;
  PhysicsWorld* world = link_.world;
  int slot = link_.slot;
  link_ = Link{};
  world->impl().RemoveJoint(slot);
}

ConfigurableJoint::~ConfigurableJoint() { OnDisable(); }

void ConfigurableJoint::Changed() {
  if (link_.world) link_.world->impl().MarkJointDirty(link_.slot);
}

void ConfigurableJoint::set_connectedBody(Rigidbody* b) {
  connectedBody_ = b;
  Changed();
}

namespace {
DrivenJointConstraint* ConstraintOf(PhysicsWorld* world, int slot) {
  // The result is also null while the slot holds no constraint, so callers must test it.
  if (!world || slot < 0) return nullptr;
  return world->impl().joints[static_cast<size_t>(slot)].constraint.get();
}
void Wake(DrivenJointConstraint& c) {
  // Bullet does not solve for sleeping bodies, so a new drive or target would otherwise go
  // unnoticed.
  c.getRigidBodyA().activate();
  c.getRigidBodyB().activate();
}
}  // namespace

void ConfigurableJoint::set_slerpDrive(JointDrive d) {
  slerpDrive_ = d;
  if (auto* c = ConstraintOf(link_.world, link_.slot)) {
    c->SetDrive(d.positionSpring, d.positionDamper, d.maximumForce);
    Wake(*c);
  }
}

void ConfigurableJoint::set_targetRotation(const Quaternion& q) {
  const bool same = q == targetRotation_;
  targetRotation_ = q;
  if (auto* c = ConstraintOf(link_.world, link_.slot)) {
    c->SetTarget(ToBt(q));
    // Setting the same target again does not wake the bodies, so a steady pose can fall asleep.
    if (!same) Wake(*c);
  }
}

}  // namespace engine
