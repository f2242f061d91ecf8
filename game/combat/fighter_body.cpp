/*
 * Builds a ragdoll fighter from one table of bones, whose rows give pivot, shape, mass, joint
 * limits and strength. BuildFighterBody walks the table once and makes two hierarchies with the
 * same offsets: a physical one with bodies, colliders and driven joints, and a plain one for the
 * animation to move. A CopyRotation ties each jointed bone to its twin in the plain hierarchy. The
 * walk fills arrays of bodies and joints indexed like the table, and AddBalance reads them, so it
 * has to run after the walk. Lengths scale with size, masses with massScale, and drive strengths
 * with both.
 */
#include "game/combat/fighter_body.h"

#include <string>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/physics/colliders.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "game/combat/copy_rotation.h"

namespace {

enum class Shape { Box, Sphere, Capsule };

// One row of the skeleton table. The row number is the bone's index in the arrays of
// BuildFighterBody, and parent is such an index, with -1 for the root. A parent's row has to come
// before its children's, because the build looks up the parent's object and body while it makes
// the child.
struct Bone {
  const char* name;
  int parent;
  engine::Vector3 pivot;   // standing, relative to the feet
  Shape shape;
  engine::Vector3 center;  // relative to the pivot
  engine::Vector3 size;    // box size; sphere radius in x; capsule radius in x and height in y (along y)
  float mass;
  float lowX, highX, y, z;  // limits, degrees
  float strength;
  bool freeTurn;            // the hand: turned by the look-at constraint, no angular limits
  bool foot = false;        // a sole: grips the ground and tells the balance it stands
};

// Adding a bone to the table changes both counts; these checks stop the build when
// FighterBalance's constants have not followed, since AddBalance fills its arrays from the table's
// bones.
static_assert(FighterBalance::kJoints == kFighterBones - 1, "a joint on every bone but the hips");
static_assert(FighterBalance::kBodies == kFighterBones, "a body on every bone");

// Arms hang along the body; the clips' rotations are relative to this pose.
constexpr std::array<Bone, kFighterBones> kBones{{
    {"Hips", -1, {0, 1.0f, 0}, Shape::Box, {0, 0, 0}, {0.32f, 0.2f, 0.2f}, 10, 0, 0, 0, 0, 1, false},
    {"Spine", 0, {0, 1.1f, 0}, Shape::Box, {0, 0.11f, 0}, {0.32f, 0.22f, 0.2f}, 7, -30, 30, 20, 30, 1.5f, false},
    {"Chest", 1, {0, 1.32f, 0}, Shape::Box, {0, 0.12f, 0}, {0.38f, 0.24f, 0.22f}, 6, -20, 20, 20, 20, 1.5f, false},
    {"Head", 2, {0, 1.58f, 0}, Shape::Sphere, {0, 0.12f, 0}, {0.12f, 0, 0}, 4, -40, 40, 40, 40, 1.0f, false},
    {"LeftUpperArm", 2, {-0.26f, 1.52f, 0}, Shape::Capsule, {0, -0.14f, 0}, {0.05f, 0.28f, 0}, 2, -178, 60, 40, 100, 2.0f, false},
    {"LeftLowerArm", 4, {-0.26f, 1.24f, 0}, Shape::Capsule, {0, -0.13f, 0}, {0.045f, 0.26f, 0}, 1.5f, -140, 5, 10, 10, 2.0f, false},
    {"LeftHand", 5, {-0.26f, 0.98f, 0}, Shape::Box, {0, -0.05f, 0}, {0.08f, 0.1f, 0.06f}, 1.8f, -40, 40, 30, 30, 1.0f, false},
    {"RightUpperArm", 2, {0.26f, 1.52f, 0}, Shape::Capsule, {0, -0.14f, 0}, {0.05f, 0.28f, 0}, 2, -178, 60, 40, 100, 2.0f, false},
    {"RightLowerArm", 7, {0.26f, 1.24f, 0}, Shape::Capsule, {0, -0.13f, 0}, {0.045f, 0.26f, 0}, 1.5f, -140, 5, 10, 10, 2.0f, false},
    {"RightHand", 8, {0.26f, 0.98f, 0}, Shape::Box, {0, -0.05f, 0}, {0.08f, 0.1f, 0.06f}, 1.8f, 0, 0, 0, 0, 1.0f, true},
    {"LeftUpperLeg", 0, {-0.1f, 0.92f, 0}, Shape::Capsule, {0, -0.2f, 0}, {0.07f, 0.4f, 0}, 6, -100, 40, 30, 30, 2.0f, false},
    {"LeftLowerLeg", 10, {-0.1f, 0.52f, 0}, Shape::Capsule, {0, -0.2f, 0}, {0.06f, 0.4f, 0}, 4, -5, 130, 5, 5, 3.0f, false},
    {"LeftFoot", 11, {-0.1f, 0.1f, 0}, Shape::Box, {0, -0.06f, 0.04f}, {0.12f, 0.08f, 0.3f}, 6, -30, 30, 10, 10, 4.0f, false, true},
    {"RightUpperLeg", 0, {0.1f, 0.92f, 0}, Shape::Capsule, {0, -0.2f, 0}, {0.07f, 0.4f, 0}, 6, -100, 40, 30, 30, 2.0f, false},
    {"RightLowerLeg", 13, {0.1f, 0.52f, 0}, Shape::Capsule, {0, -0.2f, 0}, {0.06f, 0.4f, 0}, 4, -5, 130, 5, 5, 3.0f, false},
    {"RightFoot", 14, {0.1f, 0.1f, 0}, Shape::Box, {0, -0.06f, 0.04f}, {0.12f, 0.08f, 0.3f}, 6, -30, 30, 10, 10, 4.0f, false, true},
}};

// Hangs the visible shape on a child of the bone, so that its scale stretches neither the bone's
// own collider nor the bones below it.
void AddVisual(engine::Scene& scene, engine::GameObject* bone, const Bone& b, float s,
               const std::shared_ptr<engine::Material>& skin) {
  engine::PrimitiveType type = b.shape == Shape::Box      ? engine::PrimitiveType::Cube
                               : b.shape == Shape::Sphere ? engine::PrimitiveType::Sphere
                                                          : engine::PrimitiveType::Capsule;
  engine::GameObject* v = engine::CreatePrimitive(scene, type, "Skin");
  v->transform()->SetParent(bone->transform(), false);
  v->transform()->set_localPosition(b.center * s);
  // The factors fit primitives of unit size: a cube of side 1, a sphere 1 across, a capsule 1
  // across and 2 tall. An upper leg of radius 0.07 and height 0.4 therefore gets the scale (0.14,
  // 0.2, 0.14) at size 1.
  engine::Vector3 scale = b.shape == Shape::Box      ? b.size * s
                          : b.shape == Shape::Sphere ? engine::Vector3{2 * b.size.x, 2 * b.size.x, 2 * b.size.x} * s
                                                     : engine::Vector3{2 * b.size.x, b.size.y * 0.5f, 2 * b.size.x} * s;
  v->transform()->set_localScale(scale);
  if (skin) v->GetComponent<engine::MeshRenderer>()->set_sharedMaterial(skin);
}

// Linear search by exact name, giving -1 when no row matches. AddBalance uses the result as an
// array index straight away, so the names it asks for must stay in the table.
int BoneIndex(const char* name) {
  for (size_t i = 0; i < kBones.size(); ++i)
    if (std::string_view(kBones[i].name) == name) return static_cast<int>(i);
  return -1;
}

// The balance on the root, and its levellers on the hips and the soles.
void AddBalance(engine::GameObject* root, FighterBody& out, const std::array<engine::Rigidbody*, kFighterBones>& bodies,
                const std::array<engine::ConfigurableJoint*, kFighterBones>& joints, const FighterBodyOptions& o) {
  auto* balance = root->AddComponent<FighterBalance>();
  // Torques grow with weight times height, poise with weight.
  const float torque = o.massScale * o.size, weight = o.massScale;
  // Scales a copy, so the caller's options keep their values for size 1 and mass scale 1. With
  // size 1.5 and massScale 2 the springs and dampers triple, while poise and its recovery only
  // double.
  BalanceSettings b = o.balance;
  b.uprightSpring *= torque;
  b.uprightDamper *= torque;
  b.soleSpring *= torque;
  b.soleDamper *= torque;
  b.poise *= weight;
  b.recoverRate *= weight;
  // Assigned, not multiplied: a kickScale given in the options is replaced by the mass scale.
  b.kickScale = weight;
  balance->settings = b;
  // Levellers: joints to the world, free in every direction, whose drives alone act.
  const char* levelled[FighterBalance::kLevelled] = {"Hips", "LeftFoot", "RightFoot"};
  for (size_t i = 0; i < FighterBalance::kLevelled; ++i) {
    const auto bone = static_cast<size_t>(BoneIndex(levelled[i]));
    // No connected body is set, which is what ties the joint to the world. The feet now carry two
    // ConfigurableJoints, this one and the one to the lower leg added earlier, so code that looks
    // up a joint on a foot has to tell them apart.
    auto* leveller = out.bones[bone]->AddComponent<engine::ConfigurableJoint>();
    leveller->set_angularXMotion(engine::ConfigurableJointMotion::Free);
    leveller->set_angularYMotion(engine::ConfigurableJointMotion::Free);
    leveller->set_angularZMotion(engine::ConfigurableJointMotion::Free);
    balance->levelled[i] = bodies[bone];
    balance->levellers[i] = leveller;
  }
  for (size_t i = 0; i < bodies.size(); ++i) balance->bodies[i] = bodies[i];
  size_t n = 0;
  // The hips' entry is null and is skipped, so slots are shifted by one against the bone table:
  // LeftHand, bone 6, lands in slot 5.
  for (engine::ConfigurableJoint* j : joints)
    if (j && n < balance->joints.size()) {
      balance->joints[n] = j;
      // Keeps the drive as it was built, already scaled by size, mass and strength. It can be read
      // only after BuildFighterBody has set the joint's drive.
      balance->drives[n] = j->slerpDrive();
      ++n;
    }
  out.balance = balance;
}

}  // namespace

FighterBody BuildFighterBody(engine::GameObject* root, const FighterBodyOptions& o) {
  engine::Scene& scene = *root->scene();
  FighterBody out;
  engine::GameObject* bodyRoot = scene.CreateGameObject("Body", root->transform());
  engine::GameObject* sourceRoot = scene.CreateGameObject("AnimationSource", root->transform());
  out.body = bodyRoot->AddComponent<engine::Animator>();
  out.source = sourceRoot->AddComponent<engine::Animator>();
  const float s = o.size;
  std::array<engine::GameObject*, kFighterBones> source{};
  std::array<engine::Rigidbody*, kFighterBones> bodies{};
  std::array<engine::ConfigurableJoint*, kFighterBones> joints{};
  for (size_t i = 0; i < kBones.size(); ++i) {
    const Bone& b = kBones[i];
    const engine::Vector3 parentPivot = b.parent < 0 ? engine::Vector3::zero() : kBones[static_cast<size_t>(b.parent)].pivot;
    // Table pivots are all measured from the feet, so the parent's is subtracted to get a local
    // position. The lower arm at 1.24 under an upper arm at 1.52 gives y = -0.28, or -0.56 at size
    // 2.
    const engine::Vector3 local = (b.pivot - parentPivot) * s;
    engine::GameObject* up = b.parent < 0 ? bodyRoot : out.bones[static_cast<size_t>(b.parent)];
    engine::GameObject* go = scene.CreateGameObject(b.name, up->transform());
    go->transform()->set_localPosition(local);
    out.bones[i] = go;
    engine::GameObject* sup = b.parent < 0 ? sourceRoot : source[static_cast<size_t>(b.parent)];
    engine::GameObject* src = scene.CreateGameObject(b.name, sup->transform());
    // The twin gets the same offset as the physical bone, so both skeletons start in the same pose
    // and their local rotations can be compared bone by bone.
    src->transform()->set_localPosition(local);
    source[i] = src;

    auto* rb = go->AddComponent<engine::Rigidbody>();
    // At mass scale 1 the masses of the table add up to 69.6.
    rb->set_mass(b.mass * o.massScale);
    rb->set_angularDrag(0.5f);
    bodies[i] = rb;
    engine::Collider* collider = nullptr;
    switch (b.shape) {
      case Shape::Box: {
        auto* c = go->AddComponent<engine::BoxCollider>();
        c->set_center(b.center * s);
        c->set_size(b.size * s);
        collider = c;
        break;
      }
      case Shape::Sphere: {
        auto* c = go->AddComponent<engine::SphereCollider>();
        c->set_center(b.center * s);
        c->set_radius(b.size.x * s);
        collider = c;
        break;
      }
      case Shape::Capsule: {
        auto* c = go->AddComponent<engine::CapsuleCollider>();
        c->set_center(b.center * s);
        c->set_radius(b.size.x * s);
        c->set_height(b.size.y * s);
        // Direction 1 is the y axis, the way limbs hang in the table and the way the visible
        // capsule stands.
        c->set_direction(1);
        collider = c;
        break;
      }
    }
    collider->set_friction(b.foot ? o.footFriction : o.bodyFriction);
    if (b.foot) go->AddComponent<FighterFoot>();
    AddVisual(scene, go, b, s, o.skin);
    // The hips hang from no other bone, so they get no joint and no CopyRotation, and their entry
    // in joints stays null.
    if (b.parent < 0) continue;
    auto* joint = go->AddComponent<engine::ConfigurableJoint>();
    joint->set_connectedBody(bodies[static_cast<size_t>(b.parent)]);
    // With x as the main axis, the low and high limits apply to bending forward and back and may
    // be uneven, while y and z are symmetric. A knee runs from -5 to 130 degrees, an elbow from
    // -140 to 5.
    joint->set_axis(engine::Vector3::right());
    joint->set_secondaryAxis(engine::Vector3::up());
    // The position is locked on all three axes, so a bone can turn about its pivot but not be
    // pulled out of its parent.
    joint->set_xMotion(engine::ConfigurableJointMotion::Locked);
    joint->set_yMotion(engine::ConfigurableJointMotion::Locked);
    joint->set_zMotion(engine::ConfigurableJointMotion::Locked);
    const auto angular = b.freeTurn ? engine::ConfigurableJointMotion::Free : engine::ConfigurableJointMotion::Limited;
    joint->set_angularXMotion(angular);
    joint->set_angularYMotion(angular);
    joint->set_angularZMotion(angular);
    joint->set_lowAngularXLimit({b.lowX});
    joint->set_highAngularXLimit({b.highX});
    joint->set_angularYLimit({b.y});
    joint->set_angularZLimit({b.z});
    // The torque needed to hold a limb grows with its weight and its length, hence both factors. A
    // lower leg of strength 3 at massScale 2 and size 1.5 has k = 9, so the default spring of 2000
    // becomes 18000 and the damper 40 becomes 360.
    const float k = o.massScale * s * b.strength;
    // The last value is close to the largest float, so the drive's force is in effect uncapped.
    joint->set_slerpDrive({o.spring * k, o.damper * k, 3.402823e+38f});
    joints[i] = joint;
    go->AddComponent<CopyRotation>()->Setup(joint, src->transform());
  }
  // Runs once all bones exist, because it needs the feet's bodies as well as the finished drives.
  AddBalance(root, out, bodies, joints, o);
  return out;
}
