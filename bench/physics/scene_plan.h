#pragma once
// The benchmark's scenes, described once for both sides: what bodies there are, where they start,
// and what is done to them at each step. Everything here is plain data and arithmetic, so that the
// layer and Bullet used directly receive the very same inputs.
//
// The awake scene is a fight: six humanoid ragdolls standing in place on their feet (a balancing
// torque and a pull on the hips) whose joints are driven toward a pose that keeps moving, bullets fired every other step
// with continuous collision, and three towers of blocks that are stacked again and blown down in
// turn. The resting scene holds the same ragdolls and towers with nothing done to them, stepped
// once everything has come to rest.
#include <array>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace physbench {

using engine::Quaternion;
using engine::Vector3;

enum class SceneKind { Awake, Resting };

inline constexpr float kStep = 0.02f;
inline constexpr int kSolverIterations = 30;  // the fighting content's solver passes
inline constexpr int kBulletLayer = 8;        // bullets never meet each other

inline constexpr int kRagdolls = 6;
inline constexpr int kTowers = 3;
inline constexpr int kTowerLayers = 6;
inline constexpr int kBlocksPerTower = 4 * kTowerLayers;  // 2 x 2 blocks a layer
inline constexpr int kBlocks = kTowers * kBlocksPerTower;
inline constexpr Vector3 kBlockSize{1.2f, 0.8f, 1.2f};    // a level's block
inline constexpr float kBlockMass = 2;

inline constexpr int kFireEvery = 2;     // steps between shots
inline constexpr int kBulletLife = 45;   // steps a bullet flies before it is taken away
inline constexpr int kBulletPool = 32;   // more than are ever in flight at once
inline constexpr float kBulletRadius = 0.06f;
inline constexpr float kBulletMass = 0.05f;
inline constexpr float kBulletSpeed = 40;

inline constexpr int kTowerCycle = 150;  // steps between two restackings of one tower
inline constexpr int kBlastDelay = 30;   // steps from restacking to the blast
inline constexpr float kBlastForce = 500;
inline constexpr float kBlastRadius = 4;

// Start of block k of tower t (centre, unrotated).
Vector3 TowerBlockPosition(int tower, int k);
// Root of ragdoll r (feet on the floor) and the rotation of its parent: rows face each other.
Vector3 RagdollRoot(int ragdoll);
Quaternion RagdollFacing(int ragdoll);

// The target rotation of `bone`'s joint (1..12) of ragdoll r at a step.
Quaternion JointTarget(int ragdoll, int bone, int step);
// The torque that keeps a ragdoll upright, from its hips' and head's centres of mass and the hips'
// angular velocity.
Vector3 BalanceTorque(Vector3 hips, Vector3 head, Vector3 hipsAngularVelocity);
// The horizontal pull that keeps ragdoll r standing where it was put (a fighter holds its place),
// from its hips' centre of mass and velocity.
Vector3 HoldForce(int ragdoll, Vector3 hips, Vector3 hipsVelocity);

struct Shot {
  int index = 0;  // running number; the bullet object used is index % kBulletPool
  Vector3 from;
  Vector3 velocity;
};
// Whether a bullet is fired at this step of the awake scene, and how.
bool ShotAt(int step, Shot& shot);
// Whether tower t is stacked again at this step, or blown at its base (centre in `at`).
bool RestackAt(int tower, int step);
bool BlastAt(int tower, int step, Vector3& at);

}  // namespace physbench
