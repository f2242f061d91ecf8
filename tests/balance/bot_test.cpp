// The human-limited bot on the whole game: its taps reach the fighter's gun by the same way as a
// finger's, and its reaction time holds back its first tap after an enemy comes into view.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/ray.h"
#include "game/combat/player_manager.h"
#include "tests/balance/bot_session.h"

namespace {

using balance_test::BotSession;
using balance_test::Exact;

float DistanceToRay(const engine::Ray& ray, engine::Vector3 p) {
  const engine::Vector3 d = ray.direction.normalized();
  const engine::Vector3 v = p - ray.origin;
  return (v - d * engine::Vector3::Dot(v, d)).magnitude();
}

struct AimCase {
  const char* name;
  float aimErrorPx;
};

void PrintTo(const AimCase& c, std::ostream* os) { *os << c.name; }

class BotTapPath : public ::testing::TestWithParam<AimCase> {};

// Each shot of the player's fighter goes where the game's tap ray through the bot's touch meets:
// on that ray, at the first thing it hits. With a large aim error the touch is well off the enemy's
// body, so a bot that aimed the gun itself would be caught off the ray.
TEST_P(BotTapPath, TheFighterFiresWhereTheTapRayThroughTheTouchMeets) {
  BotSession s(Exact(0.25f, GetParam().aimErrorPx, 4), 11);
  int shots = 0, lastPress = -10;
  for (int frame = 0; frame < 60 * 20 && shots < 4; ++frame) {
    // The enemies hold their fire: a bot that aims well off would otherwise lose its fighter to
    // them before its fourth shot, and the path of the bot's taps is what is tested here.
    if (Data* data = s.game().data())
      for (auto& e : data->game.level.enemies)
        if (Player* enemy = e.get()) enemy->StopAutoShoot();
    Player* user = s.user();
    const engine::Vector3 before = user ? user->lastTarget() : engine::Vector3{};
    const int tapsBefore = s.bot().taps();
    // The touch the bot holds and the ray through it as the camera stands before the frame (the
    // camera moves only after the tap is handled).
    const engine::Vector2 touch = s.bot().lastTap();
    const engine::Ray ray = s.camera().ScreenPointToRay({touch.x, touch.y, 0});
    engine::Vector3 expected;
    const bool hits = user && PlayerManager::TapTarget(*s.game().camera(), touch, expected);
    s.Frame();
    if (s.bot().taps() > tapsBefore) lastPress = frame;
    if (!user || s.user() != user || (user->lastTarget() - before).sqrMagnitude() == 0) continue;
    ++shots;
    // The press made in one frame is applied by the input state and handed on in the next.
    EXPECT_EQ(frame, lastPress + 1) << "shot " << shots << " came without a press just before";
    ASSERT_TRUE(hits) << "a shot without a tap ray hit";
    EXPECT_LT(DistanceToRay(ray, user->lastTarget()), 0.02f) << "shot " << shots;
    // Bodies move in the frame's physics steps before the tap is handled: a little slack along the ray.
    EXPECT_NEAR((user->lastTarget() - ray.origin).magnitude(), (expected - ray.origin).magnitude(), 0.5f)
        << "shot " << shots;
  }
  EXPECT_EQ(shots, 4);
}

INSTANTIATE_TEST_SUITE_P(Aims, BotTapPath,
                         ::testing::Values(AimCase{"onTheBody", 0}, AimCase{"wellOff", 60}),
                         [](const auto& p) { return std::string(p.param.name); });

class BotReaction : public ::testing::TestWithParam<float> {};

// From the frame the game opens play with an enemy in view to the player's first shot passes the
// profile's reaction time, and at most a few frames more (the press reaches the game one frame
// after the bot makes it).
TEST_P(BotReaction, TheFirstShotWaitsTheReactionTimeAfterAnEnemyComesIntoView) {
  const float reaction = GetParam();
  BotSession s(Exact(reaction, 0, 4), 5);
  double openAt = -1, shotAt = -1;
  for (int frame = 0; frame < 60 * 30 && shotAt < 0; ++frame) {
    s.Frame();
    if (openAt < 0 && s.PlayOpen()) {
      ASSERT_TRUE(s.EnemyOnScreen()) << "play opened with no enemy in view";
      openAt = s.now();
    }
    if (Player* user = s.user(); user && user->lastTarget().sqrMagnitude() > 0) shotAt = s.now();
  }
  ASSERT_GE(openAt, 0) << "play never opened";
  ASSERT_GE(shotAt, 0) << "no shot";
  EXPECT_GE(shotAt - openAt, reaction);
  EXPECT_LE(shotAt - openAt, reaction + 0.1);
}

INSTANTIATE_TEST_SUITE_P(Delays, BotReaction, ::testing::Values(0.25f, 0.6f, 1.5f),
                         [](const auto& p) { return "ms" + std::to_string(static_cast<int>(p.param * 1000)); });

}  // namespace
