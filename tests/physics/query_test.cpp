// Ray casts: nearest and all hits, distance limits, layer masks, triggers, one collider alone.
#include "tests/physics/physics_fixture.h"

#include "tests/common/allocation_counter.h"

namespace physics_test {
namespace {

// Sets up walls along the x axis that differ in layer, body and trigger flag, so that one ray
// along the axis can tell the filters apart. The tests cast through the world or through a single
// collider and compare the hit with the stored pointers. Each wall is 0.2 thick, so its faces lie
// 0.1 either side of its centre, and the expected distances follow from that: from the origin the
// wall at x = 2 is met at 1.9.
class QueryTest : public PhysicsScene {
 protected:
  // Three walls across the x axis at x = 2 (layer 0), 4 (layer 2), 6 (layer 5), and a trigger at x = 1.
  QueryTest() {
    near_ = Box("Near", {2, 0, 0}, {0.2f, 2, 2}, 0, 0)->GetComponent<Collider>();
    hidden_ = Box("Hidden", {4, 0, 0}, {0.2f, 2, 2}, 0, kIgnoreRaycastLayer)->GetComponent<Collider>();
    // The mass gives this wall a Rigidbody, so hits on it can report a body where the static walls
    // report null. It is made kinematic so that it stays in place when a test steps the world.
    far_ = Box("Far", {6, 0, 0}, {0.2f, 2, 2}, 1, 5)->GetComponent<Collider>();
    far_->GetComponent<Rigidbody>()->set_isKinematic(true);
    trigger_ = Box("Zone", {1, 0, 0}, {0.2f, 2, 2}, 0, 0)->GetComponent<Collider>();
    trigger_->set_isTrigger(true);
  }

 public:
  // These are public because a test names them as &QueryTest::near_, and C++ does not let a
  // derived class form such a pointer to a protected member through the base class's name.
  Collider *near_, *hidden_, *far_, *trigger_;
};

TEST_F(QueryTest, NearestHitReportsColliderPointNormalDistanceAndBody) {
  RaycastHit hit;
  ASSERT_TRUE(world().Raycast({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider, near_) << "triggers are left out by default";
  EXPECT_NEAR(hit.distance, 1.9f, 1e-3f);
  EXPECT_NEAR(hit.point.x, 1.9f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
  EXPECT_EQ(hit.rigidbody, nullptr);

  // The ray starts behind the near wall and passes through the hidden one at x = 3.9 before it
  // reaches the far wall.
  ASSERT_TRUE(world().Raycast({3, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider, far_) << "layer 2 is out of the default mask";
  EXPECT_EQ(hit.rigidbody, far_->GetComponent<Rigidbody>());
}

TEST_F(QueryTest, MasksDistancesAndTriggersDecideWhatIsHit) {
  struct Case {
    Vector3 origin;
    float maxDistance;
    int mask;
    QueryTriggerInteraction triggers;
    // A pointer to a member, because the table is written in terms of the fixture's fields. It is
    // applied to the running test with this->*, and a null one converts to false.
    Collider* QueryTest::*expected;  // null member: no hit
  };
  // The first two rows straddle the near face at 1.9 with limits of 1.8 and 1.95. Removing layer 0
  // leaves the far wall as the nearest. A mask of layer 7 matches no wall, even with triggers
  // included. In the last row the hidden wall is 0.9 away and the far one 2.9, just beyond the 2.8
  // limit.
  const Case cases[] = {
      {{0, 0, 0}, 1.8f, kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, nullptr},
      {{0, 0, 0}, 1.95f, kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, &QueryTest::near_},
      {{0, 0, 0}, 100, kDefaultRaycastLayers, QueryTriggerInteraction::Collide, &QueryTest::trigger_},
      {{0, 0, 0}, 100, kDefaultRaycastLayers & ~(1 << 0), QueryTriggerInteraction::UseGlobal, &QueryTest::far_},
      {{0, 0, 0}, 100, 1 << kIgnoreRaycastLayer, QueryTriggerInteraction::UseGlobal, &QueryTest::hidden_},
      {{0, 0, 0}, 100, 1 << 7, QueryTriggerInteraction::Collide, nullptr},
      {{3, 0, 0}, 2.8f, kAllLayers, QueryTriggerInteraction::UseGlobal, &QueryTest::hidden_},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    bool got = world().Raycast(c.origin, {1, 0, 0}, hit, c.maxDistance, c.mask, c.triggers);
    if (!c.expected) {
      EXPECT_FALSE(got) << c.maxDistance << " mask " << c.mask;
    } else {
      ASSERT_TRUE(got) << c.maxDistance << " mask " << c.mask;
      EXPECT_EQ(hit.collider, this->*c.expected) << c.maxDistance << " mask " << c.mask;
    }
  }
  // Queries that pass no trigger option follow this world setting, so the same default ray now
  // stops at the zone. An explicit Ignore must still win over it.
  world().set_queriesHitTriggers(true);
  RaycastHit hit;
  ASSERT_TRUE(world().Raycast({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider, trigger_);
  // The ray may still hit the near wall, so the check rejects just the case where the hit is the
  // trigger.
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {1, 0, 0}, hit, 100, kDefaultRaycastLayers, QueryTriggerInteraction::Ignore) &&
               hit.collider == trigger_);
}

TEST_F(QueryTest, AllHitsComeSortedByDistance) {
  std::vector<RaycastHit> hits;
  // Cast from the other end, so the order is the reverse of creation for the walls: the faces are
  // met at 3.9, 5.9, 7.9 and 8.9.
  int n = world().RaycastAll({10, 0, 0}, {-1, 0, 0}, hits, INFINITY, kAllLayers, QueryTriggerInteraction::Collide);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(hits[0].collider, far_);
  EXPECT_EQ(hits[1].collider, hidden_);
  EXPECT_EQ(hits[2].collider, near_);
  EXPECT_EQ(hits[3].collider, trigger_);
  for (size_t i = 1; i < hits.size(); ++i) EXPECT_LT(hits[i - 1].distance, hits[i].distance);
  // Within 5 the ray gets to x = 5, past the far wall and short of the rest. The list still held
  // four hits, so the count of 1 also shows that old ones are not added in.
  EXPECT_EQ(world().RaycastAll({10, 0, 0}, {-1, 0, 0}, hits, 5.0f), 1) << "distance limit and default mask";
}

TEST_F(QueryTest, AllHitsFitTheListsRoomOnceItHasBeenUsed) {
  std::vector<RaycastHit> hits;
  // The warm-up finds a single hit. The counted call finds four, so it passes only if the list was
  // given spare room beyond what the first call needed.
  ASSERT_EQ(world().RaycastAll({10, 0, 0}, {-1, 0, 0}, hits, 5.0f), 1);
  g_allocations = 0;
  g_counting = true;
  const int n = world().RaycastAll({10, 0, 0}, {-1, 0, 0}, hits, INFINITY, kAllLayers, QueryTriggerInteraction::Collide);
  // Counting stops before the checks, so that allocations made by the test framework are not
  // included.
  g_counting = false;
  EXPECT_EQ(n, 4);
  EXPECT_EQ(g_allocations.load(), 0) << "a ray with more hits than any before grew the list";
}

TEST_F(QueryTest, RayAgainstOneColliderIgnoresEverythingElse) {
  RaycastHit hit;
  // The collider is asked directly, so the near wall and the zone in front do not block the ray.
  // The face is at 4 - 0.1 = 3.9, which is why the limit of 3.5 below misses.
  ASSERT_TRUE(hidden_->Raycast({0, 0, 0}, {1, 0, 0}, hit, 100));
  EXPECT_EQ(hit.collider, hidden_) << "walls in front, its layer and mask do not matter";
  EXPECT_NEAR(hit.distance, 3.9f, 1e-3f);
  EXPECT_FALSE(hidden_->Raycast({0, 0, 0}, {1, 0, 0}, hit, 3.5f));
  // The wall reaches from y = -1 to 1, so a ray at y = 5 passes over it.
  EXPECT_FALSE(hidden_->Raycast({0, 5, 0}, {1, 0, 0}, hit, 100));
  ASSERT_TRUE(trigger_->Raycast({0, 0, 0}, {1, 0, 0}, hit, 100));
  EXPECT_EQ(hit.collider, trigger_);
}

TEST_F(QueryTest, QueriesFollowMovedAndRemovedColliders) {
  near_->transform()->set_position({2, 10, 0});
  // The move is followed by a step before the ray is cast, whereas disabling a collider further
  // down has to take effect without one.
  Step();
  RaycastHit hit;
  ASSERT_TRUE(world().Raycast({0, 0, 0}, {1, 0, 0}, hit, 100, kAllLayers));
  EXPECT_EQ(hit.collider, hidden_);
  hidden_->set_enabled(false);
  ASSERT_TRUE(world().Raycast({0, 0, 0}, {1, 0, 0}, hit, 100, kAllLayers));
  EXPECT_EQ(hit.collider, far_) << "a disabled collider is gone at once";
  // The bounds are in world space: x starts at 6 - 0.1 = 5.9 and y ends at half the height of 2.
  Aabb b = far_->bounds();
  EXPECT_NEAR(b.min.x, 5.9f, 1e-3f);
  EXPECT_NEAR(b.max.y, 1.0f, 1e-3f);
}

}  // namespace
}  // namespace physics_test
