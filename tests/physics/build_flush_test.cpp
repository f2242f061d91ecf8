// The flush that builds what was added: many bodies built at once each take exactly their own
// colliders, and a joint waiting for its bodies is made when the last one arrives.
#include <string>
#include <vector>

#include "tests/physics/physics_fixture.h"

namespace physics_test {
namespace {

using BuildFlushTest = PhysicsScene;

TEST_F(BuildFlushTest, BodiesBuiltTogetherTakeOnlyTheirOwnColliders) {
  // Three bodies whose child colliders were registered interleaved, so that their collider slots
  // alternate; one flush builds all three.
  std::vector<GameObject*> bodies;
  for (int b = 0; b < 3; ++b) {
    GameObject* go = scene().CreateGameObject("body" + std::to_string(b));
    go->transform()->set_position({static_cast<float>(b) * 10, 0, 0});
    go->AddComponent<Rigidbody>()->set_useGravity(false);
    bodies.push_back(go);
  }
  std::vector<std::vector<BoxCollider*>> pieces(3);
  for (int piece = 0; piece < 3; ++piece)
    for (int b = 0; b < 3; ++b) {
      GameObject* child = scene().CreateGameObject("piece", bodies[static_cast<size_t>(b)]->transform());
      child->transform()->set_localPosition({0, 0, static_cast<float>(piece) * 2});
      pieces[static_cast<size_t>(b)].push_back(child->AddComponent<BoxCollider>());
    }
  for (int b = 0; b < 3; ++b)
    for (BoxCollider* piece : pieces[static_cast<size_t>(b)]) {
      RaycastHit hit;
      ASSERT_TRUE(world().Raycast(piece->transform()->position() + Vector3{0, 5, 0}, Vector3::down(), hit, 10));
      EXPECT_EQ(hit.collider, piece);
      EXPECT_EQ(hit.rigidbody, bodies[static_cast<size_t>(b)]->GetComponent<Rigidbody>()) << "body " << b;
    }
}

TEST_F(BuildFlushTest, AJointWaitingForItsConnectedBodyIsMadeWhenItArrives) {
  // The hook's body is out of the world when the joint is first looked at.
  GameObject* hook = Box("Hook", {0, 5, 0}, {0.2f, 0.2f, 0.2f}, 1);
  auto* hookBody = hook->GetComponent<Rigidbody>();
  hookBody->set_isKinematic(true);
  hook->SetActive(false);
  GameObject* weight = Box("Weight", {0, 4, 0}, {0.5f, 0.5f, 0.5f}, 1);
  auto* joint = weight->AddComponent<ConfigurableJoint>();
  joint->set_anchor({0, 1, 0});
  joint->set_connectedBody(hookBody);
  joint->set_xMotion(ConfigurableJointMotion::Locked);
  joint->set_yMotion(ConfigurableJointMotion::Locked);
  joint->set_zMotion(ConfigurableJointMotion::Locked);
  Step();
  hook->SetActive(true);
  Step(50);
  EXPECT_NEAR(weight->transform()->position().y, 4, 0.05f) << "held by the hook";

  // Without the joint the same weight falls.
  GameObject* loose = Box("Loose", {3, 4, 0}, {0.5f, 0.5f, 0.5f}, 1);
  Step(50);
  EXPECT_LT(loose->transform()->position().y, 2);
}

}  // namespace
}  // namespace physics_test
