// Driven configurable joints: a chain held in a target pose, and a humanoid ragdoll standing.
#include <algorithm>
#include <cmath>

#include "engine/physics/humanoid_ragdoll.h"
#include "tests/physics/physics_fixture.h"

namespace physics_test {
namespace {

// The target a joint needs so that its bone reaches local rotation `target` from `start`.
Quaternion TargetFor(const ConfigurableJoint& joint, const Quaternion& target, const Quaternion& start) {
  // The three vectors build the joint's frame, with the axis as x and the secondary axis squared
  // up as y. The result is the inverse of the wanted turn, expressed in that frame. With axis x
  // and secondary y the frame is the identity, so a goal of 25 degrees about z from an identity
  // start gives -25 about z. The two axes must not be parallel, or their cross product has no
  // direction.
  Vector3 right = joint.axis();
  Vector3 forward = Vector3::Cross(joint.axis(), joint.secondaryAxis()).normalized();
  Vector3 up = Vector3::Cross(forward, right).normalized();
  Quaternion r = Quaternion::LookRotation(forward, up);
  return Quaternion::Inverse(r) * (Quaternion::Inverse(target) * start) * r;
}

// The two axes given to each joint of the chain. The goals stay the same from case to case, so the
// pose must not depend on how the joint frame is chosen.
struct ChainCase {
  Vector3 axis, secondary;
};

class ChainTest : public PhysicsScene, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChainTest, DrivenChainHoldsItsTargetPoseUnderGravity) {
  // Three links hanging out sideways from a fixed point, each a child of the one before. A chain
  // carrying its own weight through three stiff joints needs more solver passes than the default.
  world().set_solverIterations(20);
  std::vector<GameObject*> links;
  std::vector<ConfigurableJoint*> joints;
  Transform* parent = nullptr;
  for (int i = 0; i < 3; ++i) {
    GameObject* go = scene().CreateGameObject("Link" + std::to_string(i), parent);
    // This is a world position, although the link already has a parent. The pivots lie at x = 0,
    // 0.5 and 1.
    go->transform()->set_position({0.5f * static_cast<float>(i), 2, 0});
    auto* rb = go->AddComponent<Rigidbody>();
    rb->set_mass(1);
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->set_direction(0);
    capsule->set_radius(0.1f);
    capsule->set_height(0.5f);
    // The capsule runs along x and is moved by half its height, so it reaches from its own pivot
    // to the next link's: link 0 covers x = 0 to 0.5.
    capsule->set_center({0.25f, 0, 0});
    auto* joint = go->AddComponent<ConfigurableJoint>();
    // Link 0 gets no connected body, so its joint holds it to a fixed point in the world. The
    // others hang from the link before.
    if (i > 0) joint->set_connectedBody(links.back()->GetComponent<Rigidbody>());
    // The axes have to be set before TargetFor is called below, since it reads them back from the
    // joint.
    joint->set_axis(GetParam().axis);
    joint->set_secondaryAxis(GetParam().secondary);
    joint->set_xMotion(ConfigurableJointMotion::Locked);
    joint->set_yMotion(ConfigurableJointMotion::Locked);
    joint->set_zMotion(ConfigurableJointMotion::Locked);
    // The last number is a force cap close to the largest float, so the drive is in practice
    // unlimited.
    joint->set_slerpDrive({20000, 200, 3.402823e+38f});
    links.push_back(go);
    joints.push_back(joint);
    parent = go->transform();
  }
  // Goals are local rotations, each relative to the link before. The links were created unrotated,
  // which is why the start passed to TargetFor is the identity.
  const Quaternion goals[] = {Quaternion::Euler(0, 0, 25), Quaternion::Euler(0, 30, -20), Quaternion::Euler(15, 0, 40)};
  for (int i = 0; i < 3; ++i)
    joints[static_cast<size_t>(i)]->set_targetRotation(TargetFor(*joints[static_cast<size_t>(i)], goals[i], Quaternion::identity()));

  // Three seconds to swing into the pose before measuring. The worst error is then taken over 100
  // further steps, so a chain that keeps oscillating fails even if it happens to pass through the
  // goal at the end.
  Step(150);
  float worst = 0;
  for (int s = 0; s < 100; ++s) {
    Step();
    for (int i = 0; i < 3; ++i)
      worst = std::max(worst, Quaternion::Angle(links[static_cast<size_t>(i)]->transform()->localRotation(), goals[i]));
  }
  EXPECT_LT(worst, 2.0f) << "every link stays within 2 degrees of its goal, every step";
  EXPECT_NEAR(links[0]->transform()->position().x, 0.0f, 0.01f) << "the root stays pinned";
}

// In the first case the joint frame equals the link's own. The second turns it, and the third has
// a secondary axis that is not of unit length, which TargetFor must normalize.
INSTANTIATE_TEST_SUITE_P(Axes, ChainTest,
                         ::testing::Values(ChainCase{{1, 0, 0}, {0, 1, 0}}, ChainCase{{0, 0, 1}, {0, 1, 0}},
                                           ChainCase{{0, 1, 0}, {1, 0, 1}}));

using JointTest = PhysicsScene;

TEST_F(JointTest, IdentityTargetHoldsTheRelationAtCreation) {
  GameObject* b = Box("Arm", {0.5f, 1, 0}, {0.6f, 0.1f, 0.1f}, 1);
  // The turn comes before the joint is added, so 20 degrees is part of the relation the joint
  // records. No target rotation is set, and the arm must stay at 20 rather than return to 0.
  b->transform()->set_rotation(Quaternion::Euler(0, 0, 20));
  auto* joint = b->AddComponent<ConfigurableJoint>();
  // The left end of the arm, half of its 0.6 length from the centre. Gravity therefore pulls on a
  // lever of 0.3.
  joint->set_anchor({-0.3f, 0, 0});
  joint->set_xMotion(ConfigurableJointMotion::Locked);
  joint->set_yMotion(ConfigurableJointMotion::Locked);
  joint->set_zMotion(ConfigurableJointMotion::Locked);
  joint->set_slerpDrive({5000, 50, 3.402823e+38f});
  Step(100);
  EXPECT_LT(Quaternion::Angle(b->transform()->rotation(), Quaternion::Euler(0, 0, 20)), 1.0f);
  // A weak drive sags; a capped drive gives in.
  joint->set_slerpDrive({5000, 50, 0.5f});
  Step(100);
  // With gravity near 9.8, a mass of 1 at 0.3 * cos(20) from the anchor gives a torque of about
  // 2.8, far above the cap of 0.5, so the same spring can no longer hold the arm.
  EXPECT_GT(Quaternion::Angle(b->transform()->rotation(), Quaternion::Euler(0, 0, 20)), 30.0f);
}

TEST_F(JointTest, AngularLimitsStopALimpArm) {
  GameObject* arm = Box("Arm", {0.45f, 1, 0}, {0.6f, 0.1f, 0.1f}, 1);
  auto* joint = arm->AddComponent<ConfigurableJoint>();
  joint->set_anchor({-0.3f, 0, 0});
  joint->set_axis({0, 0, 1});  // twist about world z: the arm swings down in the x-y plane
  joint->set_secondaryAxis({0, 1, 0});
  joint->set_xMotion(ConfigurableJointMotion::Locked);
  joint->set_yMotion(ConfigurableJointMotion::Locked);
  joint->set_zMotion(ConfigurableJointMotion::Locked);
  // No drive is set and the other two angular motions are locked, so twist is the one freedom left
  // and the limit is what stops the fall. A free arm would end near 90 degrees.
  joint->set_angularXMotion(ConfigurableJointMotion::Limited);
  joint->set_lowAngularXLimit({-40});
  joint->set_highAngularXLimit({40});
  joint->set_angularYMotion(ConfigurableJointMotion::Locked);
  joint->set_angularZMotion(ConfigurableJointMotion::Locked);
  Step(150);
  // The arm started unrotated, so this is how far it swung. The angle has no sign, so the check
  // does not depend on which of the two limits was reached.
  float angle = Quaternion::Angle(arm->transform()->rotation(), Quaternion::identity());
  EXPECT_NEAR(angle, 40.0f, 3.0f) << "it hangs at the limit, not straight down";
}

// Places a ragdoll on a floor and keeps each bone's local rotation from before the first step as
// the reference pose. Tests compare against it later, so nothing may be simulated before the
// constructor has filled it.
class RagdollTest : public PhysicsScene {
 protected:
  RagdollTest() {
    Floor();
    ragdoll_ = BuildHumanoidRagdoll(scene(), {0, 0, 0});
    for (int i = 0; i < kRagdollBones; ++i) start_[static_cast<size_t>(i)] = ragdoll_.bodies[static_cast<size_t>(i)]->transform()->localRotation();
  }
  // Returns the largest angle between a bone's present local rotation and its starting one. Bone
  // 0, the hips, is skipped: it is the root, and its turning is the whole body's, not a joint's
  // error.
  float WorstJointError() const {
    float worst = 0;
    for (int i = 1; i < kRagdollBones; ++i)
      worst = std::max(worst, Quaternion::Angle(ragdoll_.bodies[static_cast<size_t>(i)]->transform()->localRotation(), start_[static_cast<size_t>(i)]));
    return worst;
  }
  Transform* hips() const { return ragdoll_.bodies[0]->transform(); }
  Ragdoll ragdoll_;
  std::array<Quaternion, kRagdollBones> start_;
};

TEST_F(RagdollTest, DrivenToStandingItStaysStandingForTenSeconds) {
  const float startHeight = hips()->position().y;
  // The extremes are gathered over 500 steps of 0.02 s, so a brief dip or jerk counts even if the
  // body recovers. The height starts from the real value because a minimum begun at 0 would not
  // move.
  float worstError = 0, lowest = startHeight, fastest = 0;
  for (int s = 0; s < 500; ++s) {
    Step();
    worstError = std::max(worstError, WorstJointError());
    lowest = std::min(lowest, hips()->position().y);
    for (Rigidbody* rb : ragdoll_.bodies) fastest = std::max(fastest, rb->velocity().magnitude());
  }
  EXPECT_GT(lowest, startHeight - 0.05f);
  EXPECT_LT(worstError, 10.0f) << "joints hold the pose (the ankles sway a little under the whole body)";
  EXPECT_LT(fastest, 0.5f) << "no jitter and no explosion";
  EXPECT_NEAR(hips()->position().x, 0.0f, 0.05f);
  EXPECT_LT(Quaternion::Angle(hips()->rotation(), Quaternion::identity()), 5.0f);
}

TEST_F(RagdollTest, HitAndLimpItFallsAndFlails) {
  Step(20);
  // The list can hold empty entries, so each is checked. A spring of 0 with a little damping
  // leaves nothing pulling towards the pose and just slows the swinging.
  for (ConfigurableJoint* joint : ragdoll_.joints)
    if (joint) joint->set_slerpDrive({0, 0.5f, 3.402823e+38f});
  ragdoll_.bodies[1]->AddForce({0, 0, 60}, ForceMode::Impulse);  // a shot in the chest
  float maxError = 0;
  for (int s = 0; s < 150; ++s) {
    Step();
    maxError = std::max(maxError, WorstJointError());
    // This is checked at every step, because a solver that blows up for a moment could look calm
    // again by the end.
    for (Rigidbody* rb : ragdoll_.bodies) ASSERT_LT(rb->velocity().magnitude(), 30.0f) << "nothing explodes";
  }
  EXPECT_LT(hips()->position().y, 0.5f) << "the limp body collapses";
  EXPECT_GT(maxError, 20.0f) << "its limbs swing";
  // Stiffening again brings the limbs back into the pose while it lies there.
  for (ConfigurableJoint* joint : ragdoll_.joints)
    if (joint) joint->set_slerpDrive({2000, 40, 3.402823e+38f});
  Step(150);
  EXPECT_LT(WorstJointError(), 15.0f);
}

TEST_F(RagdollTest, CopiesOfATemplateAreJointedWithinThemselves) {
  GameObject* shelf = scene().CreateGameObject("Templates");
  shelf->SetActive(false);
  // Built under an inactive parent, the template serves just as a source for copies. The fixture's
  // own ragdoll is also in the scene, so the checks below look solely under the copy.
  Ragdoll original = BuildHumanoidRagdoll(scene(), {0, 0, 5}, {}, shelf->transform());
  GameObject* copy = scene().Instantiate(*original.root);
  // Taking the copy to the top level leaves no inactive parent to keep it switched off. The
  // position is set afterwards, so it is a world position.
  copy->transform()->SetParent(nullptr);
  copy->transform()->set_position({3, 0, 0});
  Step(100);
  std::vector<ConfigurableJoint*> joints = copy->GetComponentsInChildren<ConfigurableJoint>();
  // One joint per bone except the hips, which have nothing to hang from.
  ASSERT_EQ(joints.size(), static_cast<size_t>(kRagdollBones - 1));
  for (ConfigurableJoint* joint : joints) {
    ASSERT_NE(joint->connectedBody(), nullptr);
    // Cloning must redirect each reference to the copied body. A joint still tied to the template
    // would fail here.
    EXPECT_TRUE(joint->connectedBody()->transform()->IsChildOf(copy->transform())) << joint->gameObject()->name();
  }
  Transform* copyHips = copy->transform()->Find("Hips");
  ASSERT_NE(copyHips, nullptr);
  EXPECT_NEAR(copyHips->position().y, 1.0f, 0.05f) << "the copy stands where it was put";
  EXPECT_NEAR(copyHips->position().x, 3.0f, 0.05f);
  EXPECT_NEAR(original.bodies[0]->transform()->position().y, 1.0f, 1e-4f) << "the inactive template does not move";
}

}  // namespace
}  // namespace physics_test
