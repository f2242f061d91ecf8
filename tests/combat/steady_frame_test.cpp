// A frame of fighters standing on their towers, balancing and aiming, allocates nothing.
#include <gtest/gtest.h>

#include "combat_fixture.h"
#include "game/combat/fighter_balance.h"

#include "tests/common/allocation_counter.h"

namespace combat_test {
namespace {

class SteadyFighters : public CombatScene {};

TEST_F(SteadyFighters, BalancingFramesDoNotAllocate) {
  Floor();
  Player* user = Spawn(true, {-3, 0, 0});
  Player* enemy = Spawn(false, {3, 0, 6}, 180);
  for (Player* p : {user, enemy}) p->StopAutoShoot();
  Frames(120);
  ASSERT_FALSE(user->GetComponent<FighterBalance>()->lost());
  ASSERT_TRUE(enemy->GetComponent<FighterBalance>()->supported());
  g_allocations = 0;
  g_counting = true;
  Frames(120);
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
}

}  // namespace
}  // namespace combat_test
