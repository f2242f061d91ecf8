/*
 * Builds the benchmark scene from engine objects and feeds it the plan's inputs through the
 * components' own setters and forces. The constructor configures the physics world first and then
 * creates the floor, towers, ragdolls and a pool of inactive bullets. StartPoses hands the
 * resulting poses to the direct side, which has to start from the same numbers. From then on
 * Inputs sets up a step and Advance runs it, while the two query methods read the state back in
 * the direct side's order.
 */
#include "bench/physics/layer_side.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_stepper.h"
#include "engine/physics/rigidbody.h"

namespace physbench {

namespace {

engine::EngineOptions Options() {
  engine::EngineOptions options;
  options.seeded = true;
  // The engine's fixed step has to equal the kStep that the direct side passes to Bullet, or the
  // two would cover different times.
  options.fixedDeltaTime = kStep;
  return options;
}

}  // namespace

LayerSide::LayerSide(SceneKind kind) : kind_(kind), engine_(Options()) {
  engine_.Provide(world_);
  // These three settings have counterparts on the direct side: the mask from Filter, the solver's
  // iteration count and the friction anchor flag on each body. Change them only in pairs.
  world_->IgnoreLayerCollision(kBulletLayer, kBulletLayer);
  world_->set_solverIterations(kSolverIterations);
  world_->set_frictionAnchors(true);
  world_->SyncPending();  // the layer matrix is in force before any body exists, as in the game
  engine::Scene& scene = engine_.scene();
  engine::GameObject* floor = scene.CreateGameObject("Floor");
  floor->transform()->set_position({0, -0.5f, 0});
  floor->AddComponent<engine::BoxCollider>()->set_size({60, 1, 40});
  // Creation order fixes the index t * kBlocksPerTower + k, by which Inputs finds a block and the
  // two sides are compared.
  for (int t = 0; t < kTowers; ++t)
    for (int k = 0; k < kBlocksPerTower; ++k) {
      engine::GameObject* block = scene.CreateGameObject("Block");
      block->transform()->set_position(TowerBlockPosition(t, k));
      auto* body = block->AddComponent<engine::Rigidbody>();
      body->set_mass(kBlockMass);
      block->AddComponent<engine::BoxCollider>()->set_size(kBlockSize);
      blocks_.push_back(body);
    }
  for (int r = 0; r < kRagdolls; ++r) {
    engine::GameObject* facing = scene.CreateGameObject("Facing");
    facing->transform()->set_rotation(RagdollFacing(r));
    ragdolls_.push_back(engine::BuildHumanoidRagdoll(scene, RagdollRoot(r), {}, facing->transform()));
  }
  // Bullets are made once and stay inactive until a shot takes them, so firing creates no game
  // objects.
  for (auto& bullet : bulletPool_) {
    bullet = scene.CreateGameObject("Bullet");
    bullet->SetActive(false);
    bullet->set_layer(kBulletLayer);
    bullet->AddComponent<engine::SphereCollider>()->set_radius(kBulletRadius);
    auto* body = bullet->AddComponent<engine::Rigidbody>();
    body->set_mass(kBulletMass);
    body->set_collisionDetectionMode(engine::CollisionDetectionMode::ContinuousDynamic);
  }
  world_->SyncPending();
}

// Reads the objects' current transforms, so it must be called before the first step. The poses are
// object origins and not centres of mass; the direct side adds each bone's centre itself.
std::vector<StartPose> LayerSide::StartPoses() const {
  std::vector<StartPose> poses;
  for (const engine::Rigidbody* b : blocks_) poses.push_back({b->transform()->position(), b->transform()->rotation()});
  for (const engine::Ragdoll& ragdoll : ragdolls_)
    for (const engine::Rigidbody* b : ragdoll.bodies) poses.push_back({b->transform()->position(), b->transform()->rotation()});
  return poses;
}

void LayerSide::Inputs(int step) {
  if (kind_ != SceneKind::Awake) return;
  while (!inFlight_.empty() && inFlight_.front().retireStep == step) {
    inFlight_.front().object->SetActive(false);
    inFlight_.pop_front();
  }
  if (Shot shot; ShotAt(step, shot)) {
    // Slots are reused in turn, so a bullet has to retire within kBulletPool * kFireEvery steps.
    // Otherwise a new shot would take an object that is still in flight.
    engine::GameObject* bullet = bulletPool_[static_cast<size_t>(shot.index % kBulletPool)];
    // The pose is set before activation, so the bullet enters the scene at its firing point and
    // not where its last flight ended.
    bullet->transform()->SetPositionAndRotation(shot.from, Quaternion::identity());
    bullet->SetActive(true);
    auto* body = bullet->GetComponent<engine::Rigidbody>();
    body->set_velocity(shot.velocity);
    inFlight_.push_back({bullet, body, step + kBulletLife});
  }
  for (int t = 0; t < kTowers; ++t) {
    const bool restack = RestackAt(t, step);
    Vector3 at;
    const bool blast = BlastAt(t, step, at);
    if (!restack && !blast) continue;
    for (int k = 0; k < kBlocksPerTower; ++k) {
      engine::Rigidbody* block = blocks_[static_cast<size_t>(t * kBlocksPerTower + k)];
      if (restack) {
        block->transform()->SetPositionAndRotation(TowerBlockPosition(t, k), Quaternion::identity());
        block->set_velocity({});
        block->set_angularVelocity({});
      }
      // The direct side spells this push out by hand, with its linear falloff and its upward
      // direction at the very centre, so both must follow the same formula.
      if (blast) block->AddExplosionForce(kBlastForce, at, kBlastRadius);
    }
  }
  for (int r = 0; r < kRagdolls; ++r) {
    const engine::Ragdoll& ragdoll = ragdolls_[static_cast<size_t>(r)];
    for (int b = 1; b < engine::kRagdollBones; ++b)
      ragdoll.joints[static_cast<size_t>(b)]->set_targetRotation(JointTarget(r, b, step));
    engine::Rigidbody* hips = ragdoll.bodies[0];
    // Torque and force are computed from the simulated state, so a difference in the last bit on
    // one side feeds back into its later inputs.
    hips->AddTorque(BalanceTorque(hips->worldCenterOfMass(), ragdoll.bodies[2]->worldCenterOfMass(), hips->angularVelocity()));
    hips->AddForce(HoldForce(r, hips->worldCenterOfMass(), hips->velocity()));
  }
}

void LayerSide::Advance() { engine::StepPhysics(engine_); }

void LayerSide::CentresOfMass(std::vector<float>& out) const {
  out.clear();
  auto add = [&out](const engine::Rigidbody* b) {
    const Vector3 c = b->worldCenterOfMass();
    out.insert(out.end(), {c.x, c.y, c.z});
  };
  for (const engine::Rigidbody* b : blocks_) add(b);
  for (const engine::Ragdoll& ragdoll : ragdolls_)
    for (const engine::Rigidbody* b : ragdoll.bodies) add(b);
  // Bullets come last because their number changes; blocks and bones thus keep fixed indices
  // throughout a run.
  for (const InFlight& bullet : inFlight_) add(bullet.body);
}

int LayerSide::AwakeBodies() const {
  int awake = 0;
  auto count = [&awake](const engine::Rigidbody* b) { awake += b->IsSleeping() ? 0 : 1; };
  for (const engine::Rigidbody* b : blocks_) count(b);
  for (const engine::Ragdoll& ragdoll : ragdolls_)
    for (const engine::Rigidbody* b : ragdoll.bodies) count(b);
  for (const InFlight& bullet : inFlight_) count(bullet.body);
  return awake;
}

}  // namespace physbench
