/*
 * Builds a jointed human figure from a fixed table of bones. One pass over the table creates an
 * object, a body and a collider for each bone, then joins it to its parent's body with a driven
 * joint. The pass looks parents up among the bones already made, so the table's order matters.
 */
#include "engine/physics/humanoid_ragdoll.h"

#include <string>

#include "engine/core/scene.h"
#include "engine/physics/colliders.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigidbody.h"

namespace engine {

const std::array<RagdollBone, kRagdollBones>& HumanoidRagdollLayout() {
  using S = RagdollShape;
  // A parent index must point to an earlier row; -1 marks the root bone. Pivots are in the ragdoll
  // root's space and shape centres in the bone's own. The upper left arm starts at x -0.2 and its
  // capsule is 0.28 long, so it ends at -0.48, the lower arm's pivot. The soles lie at height 0:
  // 0.1 - 0.06 - 0.04. The masses add up to 59.
  static const std::array<RagdollBone, kRagdollBones> layout{{
      {"Hips", -1, {0, 1.0f, 0}, S::Box, {0, 0, 0}, {0.32f, 0.2f, 0.2f}, 1, 10, 0, 0, 0, 0, 1.0f},
      {"Spine", 0, {0, 1.1f, 0}, S::Box, {0, 0.225f, 0}, {0.36f, 0.45f, 0.22f}, 1, 12, -30, 30, 30, 30, 1.5f},
      {"Head", 1, {0, 1.56f, 0}, S::Sphere, {0, 0.12f, 0}, {0.11f, 0, 0}, 1, 4, -40, 40, 40, 40, 1.0f},
      {"UpperArm.L", 1, {-0.2f, 1.48f, 0}, S::Capsule, {-0.14f, 0, 0}, {0.05f, 0.28f, 0}, 0, 2, -90, 90, 80, 80, 1.0f},
      {"LowerArm.L", 3, {-0.48f, 1.48f, 0}, S::Capsule, {-0.14f, 0, 0}, {0.045f, 0.28f, 0}, 0, 1.5f, -10, 10, 10, 130, 1.0f},
      {"UpperArm.R", 1, {0.2f, 1.48f, 0}, S::Capsule, {0.14f, 0, 0}, {0.05f, 0.28f, 0}, 0, 2, -90, 90, 80, 80, 1.0f},
      {"LowerArm.R", 5, {0.48f, 1.48f, 0}, S::Capsule, {0.14f, 0, 0}, {0.045f, 0.28f, 0}, 0, 1.5f, -10, 10, 10, 130, 1.0f},
      {"UpperLeg.L", 0, {-0.1f, 0.92f, 0}, S::Capsule, {0, -0.2f, 0}, {0.07f, 0.4f, 0}, 1, 6, -100, 40, 30, 30, 2.0f},
      {"LowerLeg.L", 7, {-0.1f, 0.52f, 0}, S::Capsule, {0, -0.2f, 0}, {0.06f, 0.4f, 0}, 1, 4, -5, 130, 5, 5, 3.0f},
      {"Foot.L", 8, {-0.1f, 0.1f, 0}, S::Box, {0, -0.06f, 0.04f}, {0.12f, 0.08f, 0.3f}, 1, 3, -30, 30, 10, 10, 4.0f},
      {"UpperLeg.R", 0, {0.1f, 0.92f, 0}, S::Capsule, {0, -0.2f, 0}, {0.07f, 0.4f, 0}, 1, 6, -100, 40, 30, 30, 2.0f},
      {"LowerLeg.R", 10, {0.1f, 0.52f, 0}, S::Capsule, {0, -0.2f, 0}, {0.06f, 0.4f, 0}, 1, 4, -5, 130, 5, 5, 3.0f},
      {"Foot.R", 11, {0.1f, 0.1f, 0}, S::Box, {0, -0.06f, 0.04f}, {0.12f, 0.08f, 0.3f}, 1, 3, -30, 30, 10, 10, 4.0f},
  }};
  return layout;
}

Ragdoll BuildHumanoidRagdoll(Scene& scene, Vector3 position, const RagdollOptions& options, Transform* parent) {
  Ragdoll ragdoll;
  ragdoll.root = scene.CreateGameObject("Ragdoll", parent);
  // The root is placed before any bone, since bone positions are computed through its transform.
  ragdoll.root->transform()->set_position(position);
  const auto& layout = HumanoidRagdollLayout();
  std::array<GameObject*, kRagdollBones> objects{};
  for (int i = 0; i < kRagdollBones; ++i) {
    const RagdollBone& bone = layout[static_cast<size_t>(i)];
    // Reads an entry filled by an earlier pass of the loop; a row placed before its parent would
    // find null here.
    Transform* up = bone.parent < 0 ? ragdoll.root->transform() : objects[static_cast<size_t>(bone.parent)]->transform();
    GameObject* go = scene.CreateGameObject(std::string(bone.name), up);
    go->set_layer(options.layer);
    // Position and rotation are set in world space from the root, so pivots do not add up along
    // the chain of parents, and all bones start with the root's orientation.
    go->transform()->set_position(ragdoll.root->transform()->TransformPoint(bone.pivot));
    go->transform()->set_rotation(ragdoll.root->transform()->rotation());
    objects[static_cast<size_t>(i)] = go;
    // With a Rigidbody on its own object, the bone's collider joins this body and not the parent
    // bone's.
    auto* rb = go->AddComponent<Rigidbody>();
    rb->set_mass(bone.mass);
    ragdoll.bodies[static_cast<size_t>(i)] = rb;
    switch (bone.shape) {
      case RagdollShape::Box: {
        auto* c = go->AddComponent<BoxCollider>();
        c->set_center(bone.center);
        c->set_size(bone.size);
        break;
      }
      case RagdollShape::Sphere: {
        auto* c = go->AddComponent<SphereCollider>();
        c->set_center(bone.center);
        // A sphere uses only size.x, as its radius.
        c->set_radius(bone.size.x);
        break;
      }
      case RagdollShape::Capsule: {
        auto* c = go->AddComponent<CapsuleCollider>();
        c->set_center(bone.center);
        c->set_radius(bone.size.x);
        // For a capsule, size.x is the radius and size.y the full length with caps: an upper arm
        // has 0.05 and 0.28.
        c->set_height(bone.size.y);
        c->set_direction(bone.capsuleDirection);
        break;
      }
    }
    // The root bone hangs from nothing, so it gets no joint and its entry in joints keeps its
    // initial value.
    if (bone.parent < 0) continue;
    auto* joint = go->AddComponent<ConfigurableJoint>();
    joint->set_connectedBody(ragdoll.bodies[static_cast<size_t>(bone.parent)]);
    // Twist is about the body's x axis. That bends a knee, from -5 to 130 degrees, but an arm lies
    // along x, so an elbow bends through its 130 degree z swing instead.
    joint->set_axis(Vector3::right());
    joint->set_secondaryAxis(Vector3::up());
    // Locking all three linear axes keeps the bone pinned to its parent at the pivot, leaving only
    // rotation.
    joint->set_xMotion(ConfigurableJointMotion::Locked);
    joint->set_yMotion(ConfigurableJointMotion::Locked);
    joint->set_zMotion(ConfigurableJointMotion::Locked);
    joint->set_angularXMotion(ConfigurableJointMotion::Limited);
    joint->set_angularYMotion(ConfigurableJointMotion::Limited);
    joint->set_angularZMotion(ConfigurableJointMotion::Limited);
    joint->set_lowAngularXLimit({bone.lowTwist});
    joint->set_highAngularXLimit({bone.highTwist});
    joint->set_angularYLimit({bone.swingY});
    joint->set_angularZLimit({bone.swingZ});
    // Strength scales spring and damper alike but not the torque cap: with a spring of 100, a foot
    // at 4 gets 400 and the spine at 1.5 gets 150.
    joint->set_slerpDrive({options.spring * bone.strength, options.damper * bone.strength, options.maximumForce});
    ragdoll.joints[static_cast<size_t>(i)] = joint;
  }
  return ragdoll;
}

}  // namespace engine
