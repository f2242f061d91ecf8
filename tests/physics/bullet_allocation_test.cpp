// Steady play allocates nothing inside Bullet: swept bullets keep hitting posts and a block, pairs
// appear and vanish every few steps, and once the world has seen that once, Bullet's allocator is
// never called again. Counted at Bullet's own allocation hook.
#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <cstdlib>

#include "physics_fixture.h"

namespace {

using namespace physics_test;

long gBulletAllocations = 0;
void* CountingAlloc(size_t size) {
  ++gBulletAllocations;
  return std::malloc(size);
}
void CountingFree(void* block) { std::free(block); }

// Routes Bullet's allocations through the counter while it lives.
struct CountBulletAllocations {
  CountBulletAllocations() { btAlignedAllocSetCustom(CountingAlloc, CountingFree); }
  ~CountBulletAllocations() { btAlignedAllocSetCustom(nullptr, nullptr); }
};

class SteadyBulletAllocations : public PhysicsScene {
 protected:
  static constexpr int kCycle = 25;  // steps between two volleys

  SteadyBulletAllocations() {
    Floor();
    for (int k = 0; k < 4; ++k) {
      GameObject* post = Box("Post", {static_cast<float>(k) * 2.0f - 3.0f, 1, static_cast<float>(k % 2) * 0.8f - 0.4f},
                             {0.4f, 2, 0.4f}, 0);
      postHits_[static_cast<size_t>(k)] = post->AddComponent<Recorder>();
    }
    GameObject* block = Box("Block", {5, 0.4f, 0}, {1.2f, 0.8f, 1.2f}, 2);
    block_ = block->GetComponent<Rigidbody>();
    blockHits_ = block->AddComponent<Recorder>();
    for (size_t i = 0; i < bullets_.size(); ++i) {
      GameObject* go = scene().CreateGameObject("Bullet");
      go->set_layer(8);
      go->AddComponent<SphereCollider>()->set_radius(0.06f);
      bullets_[i] = go->AddComponent<Rigidbody>();
      bullets_[i]->set_mass(0.05f);
      bullets_[i]->set_collisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
    }
    world().IgnoreLayerCollision(8, 8);
  }

  // A volley: every bullet back at the start and fired through the posts toward the block, which
  // is put back in its place.
  void Volley(int n) {
    block_->transform()->SetPositionAndRotation({5, 0.4f, 0}, Quaternion::identity());
    block_->set_velocity({});
    block_->set_angularVelocity({});
    for (size_t i = 0; i < bullets_.size(); ++i) {
      const float lane = static_cast<float>(i) - 2.5f;
      bullets_[i]->transform()->SetPositionAndRotation({-6, 0.5f + 0.2f * static_cast<float>((i + static_cast<size_t>(n)) % 4), 0.15f * lane},
                                                      Quaternion::identity());
      bullets_[i]->set_velocity({40, 1, -0.3f * lane});
      bullets_[i]->set_angularVelocity({});
    }
  }

  void Play(int volleys, int first = 0) {
    for (int v = first; v < first + volleys; ++v) {
      Volley(v);
      Step(kCycle);
    }
  }

  int PostNotices() const {
    int n = 0;
    for (const Recorder* r : postHits_) n += r->enters + r->exits;
    return n;
  }

  std::array<Recorder*, 4> postHits_{};
  Rigidbody* block_ = nullptr;
  Recorder* blockHits_ = nullptr;
  std::array<Rigidbody*, 6> bullets_{};
};

TEST_F(SteadyBulletAllocations, PairsComingAndGoingAllocateNothingOnceWarm) {
  Play(4);  // the busiest moment, once: every pair, manifold and list has been made
  const int noticesBefore = PostNotices();
  const int blockHitsBefore = blockHits_->enters;
  CountBulletAllocations counting;
  gBulletAllocations = 0;
  Play(8, 4);
  EXPECT_EQ(gBulletAllocations, 0) << "Bullet allocated during steady play";
  // The stretch really had pairs starting and ending, and bullets reaching the block.
  EXPECT_GT(PostNotices() - noticesBefore, 8 * 2);
  EXPECT_GT(blockHits_->enters, blockHitsBefore);

  // The counter sees Bullet's allocations: a new body is one.
  Box("Late", {0, 3, 3}, {1, 1, 1}, 1);
  Step();
  EXPECT_GT(gBulletAllocations, 0);
}

}  // namespace
