// Steady play allocates nothing inside Bullet: swept bullets keep hitting posts and a block, pairs
// appear and vanish every few steps, and once the world has seen that once, Bullet's allocator is
// never called again. Counted at Bullet's own allocation requests. The world that makes this so steps
// exactly as Bullet's own.
#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/bullet_memory.h"
#include "engine/physics/steady_dynamics_world.h"
#include "physics_fixture.h"

namespace {

using namespace physics_test;

long gBulletAllocations = 0;
void CountRequest(size_t) { ++gBulletAllocations; }

// Counts what Bullet asks its allocator for while it lives.
struct CountBulletAllocations {
  CountBulletAllocations() { engine::bullet_memory::SetObserver(CountRequest); }
  ~CountBulletAllocations() { engine::bullet_memory::SetObserver(nullptr); }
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

namespace {

// The steady world steps exactly as Bullet's own: swept spheres fired into a row of boxes, both
// worlds built alike, every pose bit-equal after every step.
TEST(SteadyDynamicsWorld, StepsExactlyAsTheStockWorld) {
  struct World {
    btDefaultCollisionConfiguration config{engine::PooledCollisionInfo()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btBoxShape floorShape{btVector3(20, 0.5f, 20)}, boxShape{btVector3(0.5f, 0.5f, 0.5f)};
    btSphereShape ballShape{0.05f};
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    explicit World(bool steady) {
      world = steady ? std::make_unique<engine::SteadyDynamicsWorld>(&dispatcher, &broadphase, &solver, &config)
                     : std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
      auto floor = std::make_unique<btCollisionObject>();
      floor->setCollisionShape(&floorShape);
      floor->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
      world->addCollisionObject(floor.get());
      objects.push_back(std::move(floor));
      for (int i = 0; i < 4; ++i) Add(&boxShape, 2, btVector3(3, 0.5f + static_cast<float>(i), 0), btVector3(0, 0, 0), false);
      for (int i = 0; i < 6; ++i)
        Add(&ballShape, 0.05f, btVector3(-4, 0.3f + 0.6f * static_cast<float>(i), 0.1f * static_cast<float>(i)), btVector3(60, 2, 0), true);
    }
    ~World() {
      for (auto& o : objects) world->removeCollisionObject(o.get());
    }
    void Add(btCollisionShape* shape, float mass, btVector3 at, btVector3 velocity, bool swept) {
      btVector3 inertia;
      shape->calculateLocalInertia(mass, inertia);
      auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, inertia));
      body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
      body->setLinearVelocity(velocity);
      if (swept) {
        body->setCcdMotionThreshold(0.025f);
        body->setCcdSweptSphereRadius(0.04f);
      }
      world->addRigidBody(body.get());
      objects.push_back(std::move(body));
    }
  };
  World stock(false), steady(true);
  int touching = 0;
  for (int step = 0; step < 150; ++step) {
    stock.world->stepSimulation(0.02f, 0, 0.02f);
    steady.world->stepSimulation(0.02f, 0, 0.02f);
    touching += steady.dispatcher.getNumManifolds() > 0 ? 1 : 0;
    for (size_t i = 0; i < stock.objects.size(); ++i) {
      const btTransform& a = stock.objects[i]->getWorldTransform();
      const btTransform& b = steady.objects[i]->getWorldTransform();
      ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "object " << i << " parts at step " << step;
    }
  }
  EXPECT_GT(touching, 100);  // the balls and boxes were in contact most of the time
}

}  // namespace
