/*
 * Computes the scene's layout and its inputs purely from indices, the step number and, for the
 * ragdoll forces, the body state passed in. Nothing is stored between calls, so both sides get
 * identical values for the same arguments and each round repeats the same script.
 */
#include "bench/physics/scene_plan.h"

#include <cmath>

namespace physbench {

namespace {

constexpr float kSpacing = 5;
constexpr float kRowDistance = 5;
constexpr float kTau = 6.2831853f;

// Columns 0, 1 and 2 stand at x = -5, 0 and 5.
float ColumnX(int column) { return kSpacing * static_cast<float>(column - 1); }

}  // namespace

Vector3 TowerBlockPosition(int tower, int k) {
  const int layer = k / 4, cell = k % 4;
  // Each layer is two by two blocks with a 2 cm gap between neighbours. Block 5 is in layer 1,
  // cell 1: at +x and -z, one block height up.
  const float half = 0.5f * kBlockSize.x + 0.01f;
  return {ColumnX(tower) + (cell % 2 == 0 ? -half : half), 0.5f * kBlockSize.y + kBlockSize.y * static_cast<float>(layer),
          cell < 2 ? -half : half};
}

Vector3 RagdollRoot(int ragdoll) {
  return {ColumnX(ragdoll % 3), 0, ragdoll < 3 ? -kRowDistance : kRowDistance};
}

Quaternion RagdollFacing(int ragdoll) {
  return ragdoll < 3 ? Quaternion::identity() : Quaternion{0, 1, 0, 0};  // the back row turned to face the front
}

Quaternion JointTarget(int ragdoll, int bone, int step) {
  // Amplitude (degrees) and frequency (Hz) per bone: arms swing widely, legs and spine a little.
  static constexpr std::array<float, 13> kAmplitude{0, 10, 15, 40, 30, 40, 30, 15, 20, 10, 15, 20, 10};
  static constexpr std::array<float, 13> kFrequency{0, 0.5f, 0.7f, 0.9f, 1.1f, 0.8f, 1.2f, 0.6f, 0.6f, 0.5f, 0.65f, 0.65f, 0.55f};
  const float t = kStep * static_cast<float>(step);
  // The phase offset keeps ragdolls and bones out of step with each other. Bone 3 of ragdoll 1
  // starts at 0.9 + 1.2 = 2.1 radians, a swing of about 34.5 degrees.
  const float phase = 0.9f * static_cast<float>(ragdoll) + 0.4f * static_cast<float>(bone);
  const float swing = kAmplitude[static_cast<size_t>(bone)] * std::sin(kTau * kFrequency[static_cast<size_t>(bone)] * t + phase);
  const float twist = 0.3f * kAmplitude[static_cast<size_t>(bone)] * std::cos(kTau * 0.4f * t + phase);
  return Quaternion::AngleAxis(swing, Vector3::right()) * Quaternion::AngleAxis(twist, Vector3::forward());
}

Vector3 BalanceTorque(Vector3 hips, Vector3 head, Vector3 hipsAngularVelocity) {
  constexpr float kSpring = 1500, kDamper = 120;
  const Vector3 lean = (head - hips).normalized();
  // The cross product is zero when upright and grows with the sine of the lean: 30 degrees gives
  // 750 before damping, turning the head back over the hips.
  return Vector3::Cross(lean, Vector3::up()) * kSpring - hipsAngularVelocity * kDamper;
}

Vector3 HoldForce(int ragdoll, Vector3 hips, Vector3 hipsVelocity) {
  constexpr float kSpring = 400, kDamper = 120;
  const Vector3 off = hips - RagdollRoot(ragdoll);
  // Height is left out, so only sideways drift is resisted: 0.1 m off in x gives a force of -40.
  return Vector3{off.x, 0, off.z} * -kSpring - Vector3{hipsVelocity.x, 0, hipsVelocity.z} * kDamper;
}

bool ShotAt(int step, Shot& shot) {
  if (step % kFireEvery != 0) return false;
  const int n = step / kFireEvery;
  const int shooter = n % kRagdolls;
  const int target = (shooter + 3) % kRagdolls;  // the one across, behind the tower between them
  const Quaternion facing = RagdollFacing(shooter);
  const Vector3 from = RagdollRoot(shooter) + facing * Vector3{0, 1.4f, 0.6f};
  const float spread = std::sin(1.7f * static_cast<float>(n));
  const Vector3 aim = RagdollRoot(target) + Vector3{0.8f * spread, 1.0f + 0.6f * std::cos(1.3f * static_cast<float>(n)), 0};
  shot.index = n;
  shot.from = from;
  shot.velocity = (aim - from).normalized() * kBulletSpeed;
  return true;
}

// Each tower runs 50 steps ahead of the one before it, so the restacks are spread out. Tower 0
// restacks at step 0.
bool RestackAt(int tower, int step) { return (step + tower * 50) % kTowerCycle == 0; }

bool BlastAt(int tower, int step, Vector3& at) {
  // The blast follows its tower's restack by kBlastDelay steps, which must stay below kTowerCycle
  // for the remainder ever to match. On false, `at` is left unchanged.
  if ((step + tower * 50) % kTowerCycle != kBlastDelay) return false;
  at = {ColumnX(tower) + 0.3f, 0.1f, -0.4f};
  return true;
}

}  // namespace physbench
