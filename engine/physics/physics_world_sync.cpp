// Keeping transforms and Bullet in step around each step: poses moved by others go in before it,
// dynamic poses come out after it.

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"

namespace engine {

void PhysicsWorld::Impl::SyncIn(double step) {
  for (int slot : writeOrder) {
    BodyRecord& r = bodies[static_cast<size_t>(slot)];
    if (!r.inWorld) continue;
    Rigidbody& rb = *r.rigidbody;
    Transform& t = *r.transform;
    btRigidBody& b = *r.body;
    // Damping is worked out for a given step length, so it is set again when that length changes.
    if (r.dampingStep != step) SetDamping(r, rb, step);
    int layer = r.object->layer();
    if (layer != r.layer) {
      r.layer = layer;
      // The layer is handed over when an object is added to the world, so a change means taking it
      // out and adding it again.
      RemoveFromWorld(b, true);
      AddToWorld(b, layer, true, rb.detectCollisions());
    }
    // SyncOut stores the version after its own write, so a difference means something else moved
    // the transform.
    const bool moved = t.poseVersion() != r.poseVersion;
    if (moved || r.hasMovePosition || r.hasMoveRotation) {
      btQuaternion q = ToBt(r.hasMoveRotation ? r.moveRotation : t.rotation());
      btVector3 p = ToBt(r.hasMovePosition ? r.movePosition : t.position());
      // Bullet places a body by its centre of mass. With the transform at y 1, a centre at local y
      // 0.5 and no rotation, the body goes to y 1.5; SyncOut takes the offset off again.
      btTransform pose(q, p + quatRotate(q, r.centerOfMass));
      if (rb.isKinematic()) {
        b.setWorldTransform(pose);  // Bullet derives the sweep velocity from the previous pose
      } else {
        b.setWorldTransform(pose);
        // Setting the interpolation pose too makes this a jump, with no motion between the old
        // place and the new.
        b.setInterpolationWorldTransform(pose);
        b.activate(true);
        // A dynamic body's request is finished here. A kinematic one keeps it until SyncOut writes
        // the target to the transform.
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
    // SyncOut fills the current pose after the step, which gives InterpolatedPose the two ends to
    // blend between.
    r.previousPosition = r.currentPosition;
    r.previousRotation = r.currentRotation;
  }
  // Colliders that are part of a body move with it; those with an object of their own are placed
  // here.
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
      // The object was moved by hand, so its broadphase box has to be refreshed.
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
      // If one half of the pose was requested, the other is taken from the transform.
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
    // A sleeping body is skipped unless its transform was changed meanwhile; then the body's pose
    // is written back over it.
    if (!b.isActive() && t.poseVersion() == r.poseVersion) continue;
    const btScalar maxW = rb.maxAngularVelocity();
    btVector3 w = b.getAngularVelocity();
    // Scaling keeps the axis: a limit of 7 and a speed of 14 give a factor of 0.5.
    if (w.length2() > maxW * maxW) b.setAngularVelocity(w * (maxW / w.length()));
    const btTransform& pose = b.getWorldTransform();
    const btQuaternion q = pose.getRotation();
    r.currentPosition = FromBt(pose.getOrigin() - quatRotate(q, r.centerOfMass));
    r.currentRotation = FromBt(q);
    t.SetPositionAndRotation(r.currentPosition, r.currentRotation);
    r.poseVersion = t.poseVersion();
  }
}

}  // namespace engine
