/*
 * Builds the benchmark scene from Bullet's own objects and drives it with the plan's inputs, so
 * that its state can be compared bit for bit with the layer's. The constructor places the floor,
 * the blocks and the ragdoll bones in the order of the start poses, then ties the bones together
 * with driven joints. For each step, Inputs applies shots, restacks, blasts and ragdoll forces,
 * and Advance then steps the world and caps spin. The world holds raw pointers to bodies owned
 * here, so bodies must leave it before they are freed. Reordering bodies or joints can change the
 * solver's rounding and break the match.
 */
#include "bench/physics/direct_side.h"

#include <algorithm>
#include <cmath>

namespace physbench {

namespace {

using engine::RagdollBone;
using engine::RagdollShape;

btVector3 Bt(Vector3 v) { return btVector3(v.x, v.y, v.z); }
btQuaternion Bt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Vector3 Of(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// Bullet scales velocity by (1 - d)^step; the layer's drag asks for 1 / (1 + drag * step) per step.
btScalar Damping(float drag) {
  // This solves (1 - d)^step = 1 / (1 + drag * step) for d. With a step of 0.02 s and a drag of
  // 0.05, the factor per step is 1 / 1.001, its 50th power is about 0.951 and d is about 0.049.
  // Double precision matters because the large exponent magnifies rounding in a base so close to
  // 1.
  const double step = kStep;
  if (drag <= 0) return 0;
  return static_cast<btScalar>(std::clamp(1.0 - std::pow(1.0 / (1.0 + drag * step), 1.0 / step), 0.0, 1.0));
}
constexpr float kAngularDrag = 0.05f;  // a body's default
constexpr float kFriction = 0.6f;       // a collider's default
constexpr float kMaxAngularVelocity = 50;

std::unique_ptr<btCollisionShape> Box(Vector3 size) {
  const Vector3 half = size * 0.5f;
  const float smallest = std::min(half.x, std::min(half.y, half.z));
  auto box = std::make_unique<btBoxShape>(Bt(half));
  // The margin shrinks with thin boxes: a smallest half extent of 0.1 gives 0.01, while anything
  // from 0.4 up keeps 0.04. Contacts depend on it, so it has to match the layer's value.
  box->setMargin(std::min(btScalar(0.04), btScalar(0.1f * smallest)));
  return box;
}

std::unique_ptr<btCollisionShape> BoneShape(const RagdollBone& bone) {
  if (bone.shape == RagdollShape::Box) return Box(bone.size);
  if (bone.shape == RagdollShape::Sphere) return std::make_unique<btSphereShape>(bone.size.x);
  const float r = bone.size.x;
  // The bone's size.y is the full height including both caps, while Bullet wants only the cylinder
  // between them: radius 0.1 and height 0.5 leave 0.3. A height below two radii gives 0, which
  // makes the capsule a sphere.
  const float cylinder = std::max(0.0f, bone.size.y - 2 * r);
  if (bone.capsuleDirection == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
  if (bone.capsuleDirection == 1) return std::make_unique<btCapsuleShape>(r, cylinder);
  return std::make_unique<btCapsuleShapeZ>(r, cylinder);
}

// The group and mask a body of `layer` gets from the layer matrix (bullets ignore bullets).
void Filter(int layer, int& group, int& mask) {
  group = static_cast<int>(1u << layer);
  std::uint32_t m = ~0u;
  // Bullet pairs two objects only if each one's group is in the other's mask, so clearing this one
  // bit keeps bullets apart and leaves their contacts with layer 0 alone.
  if (layer == kBulletLayer) m &= ~(1u << kBulletLayer);
  mask = static_cast<int>(m);
}

}  // namespace

// Creates the body, places it and adds it to world_, so gravity must already be set there. The
// caller must keep the returned Body alive until it has removed the body from the world. Moving a
// Body is fine, because the world points at the heap objects and not at the struct.
DirectSide::Body DirectSide::MakeBody(std::unique_ptr<btCollisionShape> shape, float mass, const StartPose& start,
                                      Vector3 centre, bool continuous, int layer) {
  Body out;
  const btQuaternion q = Bt(start.rotation);
  const btVector3 p = Bt(start.position);
  const btTransform object(q, p);
  // The shape's centre in the object's frame, found as the layer finds it.
  const btTransform local = object.inverse() * object * btTransform(btQuaternion::getIdentity(), Bt(centre));
  // Multiplying the inverse by the pose gives the identity only up to rounding. Simplifying it to
  // `centre` could change the last bits of every pose derived from this offset.
  out.centerOfMass = local.getOrigin();
  btVector3 inertia(0, 0, 0);
  shape->calculateLocalInertia(mass, inertia);
  // Bullet turns a zero inertia component into a zero inverse, which would stop rotation about
  // that axis, so each component gets a tiny positive floor.
  for (int k = 0; k < 3; ++k) inertia[k] = std::max(inertia[k], btScalar(1e-7));
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
  out.body = std::make_unique<btRigidBody>(info);
  btRigidBody& b = *out.body;
  b.setCollisionShape(shape.get());
  b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
  b.setMassProps(mass, inertia);
  b.activate(true);
  b.setLinearFactor(btVector3(1, 1, 1));
  b.setAngularFactor(btVector3(1, 1, 1));
  b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
  b.setGravity(world_.getGravity());
  // Bullet sweeps a sphere along the motion of a body that moves further than the threshold in one
  // step. For a bullet of radius r, the threshold is 0.5 r and the swept radius 0.8 r. A threshold
  // of 0 turns the sweep off for blocks and bones.
  if (continuous) {
    btVector3 lo, hi;
    shape->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 half = (hi - lo) * btScalar(0.5);
    const btScalar smallest = std::min(half.x(), std::min(half.y(), half.z()));
    b.setCcdMotionThreshold(smallest * btScalar(0.5));
    b.setCcdSweptSphereRadius(smallest * btScalar(0.8));
  } else {
    b.setCcdMotionThreshold(0);
    b.setCcdSweptSphereRadius(0);
  }
  b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_HAS_FRICTION_ANCHOR);
  b.setDamping(Damping(0), Damping(kAngularDrag));
  b.setFriction(kFriction);
  b.setRestitution(0);
  // Bullet's body origin is the centre of mass, while the start pose is that of the object, so the
  // offset is rotated into the world and added.
  const btTransform pose(q, p + quatRotate(q, out.centerOfMass));
  b.setWorldTransform(pose);
  b.setInterpolationWorldTransform(pose);
  b.setCenterOfMassTransform(pose);
  b.updateInertiaTensor();
  int group = 0, mask = 0;
  Filter(layer, group, mask);
  world_.addRigidBody(&b, group, mask);
  // The body was given the raw shape pointer above; moving the unique_ptr keeps that address
  // valid. Body declares its shape before its body, so the body is destroyed first.
  out.shape = std::move(shape);
  return out;
}

DirectSide::DirectSide(SceneKind kind, const std::vector<StartPose>& starts) : kind_(kind) {
  // This has to come before the first MakeBody, which copies the world's gravity into the body.
  world_.setGravity(btVector3(0, btScalar(-9.81f), 0));
  world_.setForceUpdateAllAabbs(false);
  world_.getSolverInfo().m_numIterations = kSolverIterations;

  floorShape_ = Box({60, 1, 40});
  floor_ = std::make_unique<btCollisionObject>();
  floor_->setCollisionShape(floorShape_.get());
  floor_->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  floor_->setFriction(kFriction);
  floor_->setRestitution(0);
  // The floor is 1 m thick and centred half a metre down, which puts its top at y = 0, where the
  // lowest blocks stand.
  floor_->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
  int group = 0, mask = 0;
  Filter(0, group, mask);
  world_.addCollisionObject(floor_.get(), group, mask);
  world_.updateSingleAabb(floor_.get());

  // One running index walks through the starts: all blocks first, then the bones of each ragdoll
  // in turn. The joint loop below finds the same entries by kBlocks + r * kRagdollBones + i.
  size_t next = 0;
  for (int i = 0; i < kBlocks; ++i) blocks_.push_back(MakeBody(Box(kBlockSize), kBlockMass, starts[next++], {}, false, 0));
  const auto& layout = engine::HumanoidRagdollLayout();
  ragdolls_.resize(kRagdolls);
  for (auto& ragdoll : ragdolls_)
    for (int i = 0; i < engine::kRagdollBones; ++i) {
      const RagdollBone& bone = layout[static_cast<size_t>(i)];
      ragdoll[static_cast<size_t>(i)] = MakeBody(BoneShape(bone), bone.mass, starts[next++], bone.center, false, 0);
    }

  // Joints as the layer makes a ConfigurableJoint: frame x along the joint's axis (right), y along
  // its secondary axis (up), anchored at the bone's origin, connected anchor placed automatically.
  const engine::RagdollOptions drive;
  // With right and up as the axes, z comes out as (0, 0, 1) and y as (0, 1, 0), so the frame is
  // the identity rotation up to rounding.
  const Vector3 x = Vector3::right().normalized();
  const Vector3 z = Vector3::Cross(x, Vector3::up()).normalized();
  const Vector3 y = Vector3::Cross(z, x).normalized();
  const btQuaternion frameRotation = Bt(Quaternion::LookRotation(z, y));
  joints_.resize(kRagdolls);
  targets_.resize(kRagdolls);
  for (int r = 0; r < kRagdolls; ++r) {
    targets_[static_cast<size_t>(r)].fill(Quaternion::identity());
    // Bone 0 is the root and has no parent, so its slot in joints_ stays null.
    for (int i = 1; i < engine::kRagdollBones; ++i) {
      const RagdollBone& bone = layout[static_cast<size_t>(i)];
      const size_t firstBone = static_cast<size_t>(kBlocks + r * engine::kRagdollBones);
      const StartPose& startA = starts[firstBone + static_cast<size_t>(i)];
      const StartPose& startB = starts[firstBone + static_cast<size_t>(bone.parent)];
      Body& a = ragdolls_[static_cast<size_t>(r)][static_cast<size_t>(i)];
      Body& b = ragdolls_[static_cast<size_t>(r)][static_cast<size_t>(bone.parent)];
      const btTransform poseA(Bt(startA.rotation), Bt(startA.position));
      const btTransform poseB(Bt(startB.rotation), Bt(startB.position));
      const btVector3 anchor = Bt(startA.position);
      // Both frames describe the same world point and orientation at the start poses, so the joint
      // begins without any error to correct.
      const btTransform frameA(frameRotation, poseA.inverse() * anchor);
      const btQuaternion worldFrame = poseA.getRotation() * frameRotation;
      const btTransform frameB(poseB.getRotation().inverse() * worldFrame, poseB.inverse() * anchor);
      // The constraint measures its frames from the centre of mass. With a centre at (0, 0.2, 0),
      // a joint at the bone's origin therefore sits at (0, -0.2, 0).
      const btTransform inA(frameA.getRotation(), frameA.getOrigin() - a.centerOfMass);
      const btTransform inB(frameB.getRotation(), frameB.getOrigin() - b.centerOfMass);
      auto joint = std::make_unique<engine::DrivenJointConstraint>(*a.body, *b.body, inA, inB);
      for (int axis = 0; axis < 3; ++axis) joint->setLimit(axis, 0, 0);
      auto limit = [&](int axis, float lo, float hi) {
        // The limits are sorted first because Bullet's six-axis joints take a lower limit above
        // the upper one as a free axis. A swing of 30 degrees becomes -0.524 to 0.524 radians.
        joint->setLimit(axis, std::min(lo, hi) * engine::kDeg2Rad, std::max(lo, hi) * engine::kDeg2Rad);
      };
      limit(3, bone.lowTwist, bone.highTwist);
      limit(4, -bone.swingY, bone.swingY);
      limit(5, -bone.swingZ, bone.swingZ);
      for (int axis = 0; axis < 6; ++axis) joint->setParam(BT_CONSTRAINT_STOP_ERP, btScalar(0.8), axis);
      joint->SetDrive(drive.spring * bone.strength, drive.damper * bone.strength, drive.maximumForce);
      joint->SetTarget(Bt(Quaternion::identity()));
      joint->AddTo(world_, true);
      a.body->activate(true);
      joints_[static_cast<size_t>(r)][static_cast<size_t>(i)] = std::move(joint);
    }
  }
}

// Joints go first because they refer to the bodies, then the bodies, then the floor. The
// containers are declared after world_ and so are destroyed before it; whatever stayed registered
// would leave the world with dangling pointers.
DirectSide::~DirectSide() {
  for (auto& ragdoll : joints_)
    for (auto& joint : ragdoll)
      if (joint) joint->RemoveFrom(world_);
  for (auto& bullet : inFlight_) world_.removeRigidBody(bullet.body.body.get());
  for (auto& ragdoll : ragdolls_)
    for (auto& bone : ragdoll) world_.removeRigidBody(bone.body.get());
  for (auto& block : blocks_) world_.removeRigidBody(block.body.get());
  world_.removeCollisionObject(floor_.get());
}

// Moves the object's origin to `pose`, adding the rotated centre offset as MakeBody does.
// Velocities are untouched, so a restack clears them itself.
void DirectSide::Teleport(Body& b, const StartPose& pose) {
  const btQuaternion q = Bt(pose.rotation);
  const btTransform at(q, Bt(pose.position) + quatRotate(q, b.centerOfMass));
  b.body->setWorldTransform(at);
  b.body->setInterpolationWorldTransform(at);
  b.body->activate(true);
}

// Applies the inputs in the same order as LayerSide::Inputs: retire, fire, towers, ragdolls. The
// resting scene returns at once, so its joint targets stay at identity and nothing holds its
// ragdolls up.
void DirectSide::Inputs(int step) {
  if (kind_ != SceneKind::Awake) return;
  // All bullets live equally long, so the queue is in order of retirement and only its front needs
  // checking. The test is for equality, so steps must be passed one by one: a skipped one would
  // leave its bullet at the front for good.
  while (!inFlight_.empty() && inFlight_.front().retireStep == step) {
    world_.removeRigidBody(inFlight_.front().body.body.get());
    inFlight_.pop_front();
  }
  if (Shot shot; ShotAt(step, shot)) {
    Body bullet = MakeBody(std::make_unique<btSphereShape>(kBulletRadius), kBulletMass, {shot.from, Quaternion::identity()},
                           {}, true, kBulletLayer);
    bullet.body->setLinearVelocity(Bt(shot.velocity));
    bullet.body->activate(true);
    inFlight_.push_back({std::move(bullet), step + kBulletLife});
  }
  for (int t = 0; t < kTowers; ++t) {
    const bool restack = RestackAt(t, step);
    Vector3 at;
    const bool blast = BlastAt(t, step, at);
    if (!restack && !blast) continue;
    for (int k = 0; k < kBlocksPerTower; ++k) {
      Body& block = blocks_[static_cast<size_t>(t * kBlocksPerTower + k)];
      if (restack) {
        block.body->setLinearVelocity(btVector3(0, 0, 0));
        block.body->setAngularVelocity(btVector3(0, 0, 0));
        Teleport(block, {TowerBlockPosition(t, k), Quaternion::identity()});
      }
      if (blast) {
        // A push from the centre falling off linearly to nothing at the radius.
        const Vector3 com = Of(block.body->getCenterOfMassPosition());
        const float distance = Vector3::Distance(com, at);
        if (distance >= kBlastRadius) continue;
        // The push is full at the centre, half at half the radius and zero at the edge. Acting on
        // the centre of mass, it adds no spin.
        const float scale = 1 - distance / kBlastRadius;
        Vector3 dir = (com - (at - Vector3::up() * 0.0f)).normalized();
        // A block centred exactly on the blast has no direction to be pushed in, so it goes
        // straight up.
        if (dir.sqrMagnitude() == 0) dir = Vector3::up();
        block.body->applyCentralForce(Bt(dir * (kBlastForce * scale)));
        block.body->activate(true);
      }
    }
  }
  for (int r = 0; r < kRagdolls; ++r) {
    auto& bones = ragdolls_[static_cast<size_t>(r)];
    for (int b = 1; b < engine::kRagdollBones; ++b) {
      const Quaternion target = JointTarget(r, b, step);
      Quaternion& last = targets_[static_cast<size_t>(r)][static_cast<size_t>(b)];
      engine::DrivenJointConstraint& joint = *joints_[static_cast<size_t>(r)][static_cast<size_t>(b)];
      joint.SetTarget(Bt(target));
      // Only a changed target wakes the two bodies; setting the same one again lets them sleep.
      if (!(target == last)) {
        joint.getRigidBodyA().activate();
        joint.getRigidBodyB().activate();
      }
      last = target;
    }
    btRigidBody& hips = *bones[0].body;
    const Vector3 torque = BalanceTorque(Of(hips.getCenterOfMassPosition()), Of(bones[2].body->getCenterOfMassPosition()),
                                         Of(hips.getAngularVelocity()));
    hips.applyTorque(Bt(torque));
    hips.activate(true);
    // The torque above has not changed the velocity yet, since Bullet only accumulates forces
    // until the step. HoldForce thus sees the state left by the last step.
    hips.applyCentralForce(Bt(HoldForce(r, Of(hips.getCenterOfMassPosition()), Of(hips.getLinearVelocity()))));
    hips.activate(true);
  }
}

void DirectSide::Advance() {
  // With no substeps allowed, Bullet advances exactly once by the time given, with no remainder
  // carried over and no interpolation between steps.
  world_.stepSimulation(kStep, 0, kStep);
  // The layer's cap on angular speed, applied after each step.
  auto cap = [](btRigidBody& b) {
    if (!b.isActive()) return;
    const btVector3 w = b.getAngularVelocity();
    // The direction of the spin is kept and only its length cut: 100 rad/s about y becomes 50
    // about y.
    if (w.length2() > kMaxAngularVelocity * kMaxAngularVelocity) b.setAngularVelocity(w * (kMaxAngularVelocity / w.length()));
  };
  for (auto& block : blocks_) cap(*block.body);
  for (auto& ragdoll : ragdolls_)
    for (auto& bone : ragdoll) cap(*bone.body);
  for (auto& bullet : inFlight_) cap(*bullet.body.body);
}

// Blocks, bones and then bullets from oldest to newest: the comparison goes index by index, so
// LayerSide must list them in the same order.
void DirectSide::CentresOfMass(std::vector<float>& out) const {
  out.clear();
  auto add = [&out](const Body& b) {
    const btVector3& c = b.body->getCenterOfMassPosition();
    out.insert(out.end(), {c.x(), c.y(), c.z()});
  };
  for (const Body& b : blocks_) add(b);
  for (const auto& ragdoll : ragdolls_)
    for (const Body& b : ragdoll) add(b);
  for (const InFlight& bullet : inFlight_) add(bullet.body);
}

int DirectSide::AwakeBodies() const {
  int awake = 0;
  // Only a sleeping island counts as at rest; a body that merely wants to deactivate is still
  // awake.
  auto count = [&awake](const Body& b) { awake += b.body->getActivationState() == ISLAND_SLEEPING ? 0 : 1; };
  for (const Body& b : blocks_) count(b);
  for (const auto& ragdoll : ragdolls_)
    for (const Body& b : ragdoll) count(b);
  for (const InFlight& bullet : inFlight_) count(bullet.body);
  return awake;
}

}  // namespace physbench
