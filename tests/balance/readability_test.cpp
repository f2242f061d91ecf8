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
#include "game/ui/tutorial_hand.h"
#include "tests/balance/bot_session.h"

namespace {

using balance_test::BotSession;
using balance_test::Exact;
namespace fs = std::filesystem;

float AngleDegrees(engine::Vector3 a, engine::Vector3 b) {
  const float c = engine::Vector3::Dot(a.normalized(), b.normalized());
  return std::acos(std::fmax(-1.0f, std::fmin(1.0f, c))) * 57.29578f;
}

TutorialHand* Hint(BotSession& s) { return s.engine().scene().FindObjectOfType<TutorialHand>(); }

// A new player on the first level: the hand shows over the first enemy while nobody has tapped,
// the gun arm points at its aim; the bot's first tap (after a 2 s reaction) puts the hand away for
// good.
TEST(FirstLevel, TheHandShowsWhereToTapUntilTheFirstTapAndTheGunArmPointsAtItsAim) {
  BotSession s(Exact(2.0f, 0, 2), 5);
  ASSERT_NE(Hint(s), nullptr);
  double openAt = -1, shotAt = -1;
  int shownBeforeTap = 0, shownAfterTap = 0;
  float armAngle = -1;
  bool handBelowHead = false;
  for (int frame = 0; frame < 60 * 20; ++frame) {
    s.Frame();
    const bool open = s.PlayOpen();
    if (openAt < 0 && open) openAt = s.now();
    Player* user = s.user();
    if (shotAt < 0 && user && user->lastTarget().sqrMagnitude() > 0) shotAt = s.now();
    if (!open || !user) continue;
    if (shotAt < 0) {
      if (Hint(s)->showing()) ++shownBeforeTap;
      // Near the end of the wait, standing and not yet fired: the forearm points at the aim point
      // and the hand is held below the top of the head.
      if (s.now() - openAt > 1.5 && armAngle < 0 && !user->falling()) {
        engine::Transform* lower = user->animation()->GetBoneTransform(engine::HumanBodyBones::RightLowerArm);
        engine::Transform* hand = user->animation()->GetBoneTransform(engine::HumanBodyBones::RightHand);
        engine::Transform* head = user->animation()->GetBoneTransform(engine::HumanBodyBones::Head);
        armAngle = AngleDegrees(hand->position() - lower->position(), user->aimTransform()->position() - lower->position());
        handBelowHead = hand->position().y < head->position().y;
      }
    } else if (s.now() > shotAt + 0.05 && Hint(s)->showing()) {
      ++shownAfterTap;
    }
    if (shotAt > 0 && s.now() > shotAt + 2) break;
  }
  ASSERT_GE(openAt, 0) << "play never opened";
  ASSERT_GE(shotAt, 0) << "the bot never fired";
  EXPECT_GT(shownBeforeTap, 60) << "the hand did not show while the player waited";
  EXPECT_EQ(shownAfterTap, 0) << "the hand stayed after the first tap";
  ASSERT_GE(armAngle, 0) << "no standing moment to measure the arm";
  EXPECT_LT(armAngle, 5) << "the gun arm does not point at its aim";  // the idle pose is 15 degrees off here
  EXPECT_TRUE(handBelowHead) << "the gun is held above the head";
}

// A player who has cleared a level never sees the hand.
TEST(FirstLevel, AReturningPlayerSeesNoHand) {
  const fs::path dir = balance_test::PrivateDir("returning");
  fs::remove_all(dir);
  fs::create_directories((dir / UserData::kPath).parent_path());
  std::ofstream(dir / UserData::kPath) << R"({"canSkipGdprCheck":true,"level":1,"totalClearLevel":1,"test0":"Ketch83Default"})";
  {
    app::GameSessionOptions o;
    o.dataDir = dir.string();
    o.seed = 5;
    o.remoteValues = (dir / "none.json").string();
    app::GameSession session(o);
    session.Start();
    TutorialHand* hint = session.engine().scene().FindObjectOfType<TutorialHand>();
    ASSERT_NE(hint, nullptr);
    int open = 0;
    for (int frame = 0; frame < 60 * 8; ++frame) {
      session.RunFrame();
      const Data* d = session.scene().game->data();
      if (d && d->game.level.currentLevel && d->game.level.loop()) ++open;
      EXPECT_FALSE(hint->showing()) << "at frame " << frame;
    }
    EXPECT_GT(open, 60) << "the level never ran";
  }
  fs::remove_all(dir);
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
