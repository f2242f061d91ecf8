#pragma once
// A 13-bone humanoid ragdoll built from simple shapes: hips, spine, head, upper and lower arms,
// upper and lower legs and feet, each with a Rigidbody and a collider, each bone but the hips held
// to its parent bone by a driven ConfigurableJoint. About 1.75 m tall, standing on y = 0 at the
// root's origin and facing +z. Used for character templates, tests and benchmarks.
#include <array>
#include <string_view>

#include "engine/math/vector3.h"

namespace engine {

class ConfigurableJoint;
class GameObject;
class Rigidbody;
class Scene;
class Transform;

enum class RagdollShape { Box, Sphere, Capsule };

struct RagdollBone {
  std::string_view name;
  int parent;             // index of the parent bone, -1 for the hips
  Vector3 pivot;          // joint position relative to the ragdoll's root, standing
  RagdollShape shape;
  Vector3 center;         // collider centre relative to the pivot
  Vector3 size;           // box size; sphere radius in x; capsule radius in x, height in y
  int capsuleDirection;   // 0 x, 1 y, 2 z
  float mass;
  float lowTwist, highTwist, swingY, swingZ;  // joint limits in degrees about the joint's x, y, z
  float strength;         // multiplies the drive's spring and damper (legs carry the body)
};

inline constexpr int kRagdollBones = 13;
const std::array<RagdollBone, kRagdollBones>& HumanoidRagdollLayout();

struct RagdollOptions {
  float spring = 2000;     // drive spring of every joint (N m per radian)
  float damper = 40;       // drive damper (N m per rad/s)
  float maximumForce = 3.402823e+38f;
  int layer = 0;
};

struct Ragdoll {
  GameObject* root = nullptr;  // plain object holding the hips
  std::array<Rigidbody*, kRagdollBones> bodies{};
  std::array<ConfigurableJoint*, kRagdollBones> joints{};  // joints[0] (hips) is null
};

// Builds the ragdoll under `parent` (or at the top) with its root at `position`.
Ragdoll BuildHumanoidRagdoll(Scene& scene, Vector3 position, const RagdollOptions& options = {},
                             Transform* parent = nullptr);

}  // namespace engine
