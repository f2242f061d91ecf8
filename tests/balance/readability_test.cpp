// What a player sees on the first level of the whole game: the hand that shows where to tap until
// the first tap, the player's gun arm held towards its target, the skin reward's model and the
// guns' muzzles at their barrels' ends.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "app/game_session.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "game/combat/gun_shape.h"
#include "tests/balance/bot_session.h"

namespace {

using balance_test::BotSession;
using balance_test::Exact;
namespace fs = std::filesystem;

float AngleDegrees(engine::Vector3 a, engine::Vector3 b) {
  const float c = engine::Vector3::Dot(a.normalized(), b.normalized());
  return std::acos(std::fmax(-1.0f, std::fmin(1.0f, c))) * 57.29578f;
}


// On the first level, standing before its first shot, the user's gun arm points at its aim, the gun
// held below the head.
TEST(FirstLevel, TheGunArmPointsAtItsAim) {
  BotSession s(Exact(2.0f, 0, 2), 5);
  double openAt = -1, shotAt = -1;
  float armAngle = -1;
  bool handBelowHead = false;
  for (int frame = 0; frame < 60 * 20 && armAngle < 0; ++frame) {
    s.Frame();
    const bool open = s.PlayOpen();
    if (openAt < 0 && open) openAt = s.now();
    Player* user = s.user();
    if (shotAt < 0 && user && user->lastTarget().sqrMagnitude() > 0) shotAt = s.now();
    if (!open || !user || shotAt >= 0) continue;
    // Near the end of the wait, standing and not yet fired: the forearm points at the aim point
    // and the hand is held below the top of the head.
    if (s.now() - openAt > 1.5 && !user->falling()) {
      engine::Transform* lower = user->animation()->GetBoneTransform(engine::HumanBodyBones::RightLowerArm);
      engine::Transform* hand = user->animation()->GetBoneTransform(engine::HumanBodyBones::RightHand);
      engine::Transform* head = user->animation()->GetBoneTransform(engine::HumanBodyBones::Head);
      armAngle = AngleDegrees(hand->position() - lower->position(), user->aimTransform()->position() - lower->position());
      handBelowHead = hand->position().y < head->position().y;
    }
  }
  ASSERT_GE(openAt, 0) << "play never opened";
  ASSERT_GE(armAngle, 0) << "no standing moment to measure the arm";
  EXPECT_LT(armAngle, 5) << "the gun arm does not point at its aim";  // the idle pose is 15 degrees off here
  EXPECT_TRUE(handBelowHead) << "the gun is held above the head";
}

// The skin reward's model is the fighter's looks alone: as many skin meshes as the player's
// fighter, and nothing physical that would fall out of the reward window.
TEST(RewardModels, TheSkinBodyIsTheFightersLooksWithoutItsBodies) {
  BotSession s(std::nullopt, 5);
  engine::Resources& res = s.engine().resources();
  engine::GameObject* body = res.LoadTemplate("PlayerSkin/PlayerSkinBody");
  engine::GameObject* fighter = res.LoadTemplate("Characters/Default/Player");
  ASSERT_NE(body, nullptr);
  ASSERT_NE(fighter, nullptr);
  auto skins = [](engine::GameObject* go) {
    int n = 0;
    for (engine::MeshRenderer* r : go->GetComponentsInChildren<engine::MeshRenderer>(true)) n += r->gameObject()->name() == "Skin";
    return n;
  };
  EXPECT_GT(skins(fighter), 10);
  EXPECT_EQ(skins(body), skins(fighter));
  EXPECT_TRUE(body->GetComponentsInChildren<engine::Rigidbody>(true).empty());
}

// Bullets leave from the muzzle: it sits on the front face of the gun's foremost part, inside its
// outline across and up and down.
TEST(RewardModels, EveryGunsMuzzleIsAtTheFrontOfItsBarrel) {
  for (GunType gun : {GunType::HandGun, GunType::MachineGun, GunType::ShotGun}) {
    SCOPED_TRACE(static_cast<int>(gun));
    const GunPart* front = nullptr;
    for (const GunPart& p : GunShape(gun))
      if (!front || p.center.z + p.size.z * 0.5f > front->center.z + front->size.z * 0.5f) front = &p;
    ASSERT_NE(front, nullptr);
    const engine::Vector3 m = GunMuzzle(gun);
    EXPECT_NEAR(m.z, front->center.z + front->size.z * 0.5f, 0.02f);
    EXPECT_LE(std::fabs(m.y - front->center.y), front->size.y * 0.5f);
    EXPECT_LE(std::fabs(m.x - front->center.x), front->size.x * 0.5f);
  }
}

}  // namespace
