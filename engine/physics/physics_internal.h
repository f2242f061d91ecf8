#pragma once
// Inside of the physics world: the Bullet objects behind each body, collider and joint, and the
// bookkeeping that keeps them in step with the scene. Not for use outside engine/physics.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/collision.h"
#include "engine/physics/driven_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/steady_dynamics_world.h"

namespace engine {

class Component;
class GameObject;

inline btVector3 ToBt(Vector3 v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) {
  return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) {
  return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()), static_cast<float>(q.w())};
}
// The world pose of a transform (without its scale).
inline btTransform PoseOf(const Transform& t) { return btTransform(ToBt(t.rotation()), ToBt(t.position())); }

// Gives the calling thread's hull-building lists room for a mesh collider of `vertices` points, so
// that building its shape later allocates nothing for them.
void ReserveHullPoints(size_t vertices);

// What a Bullet collision object stands for: user index kBodyObject with user index 2 the body
// slot, or kColliderObject with user index 2 the collider slot (static and trigger colliders).
inline constexpr int kBodyObject = 1;
inline constexpr int kColliderObject = 2;

// A collider handle that never matches a later collider reusing the slot.
struct ColliderId {
  std::uint32_t value = 0;  // slot + 1 in the low 20 bits, generation above; 0 = none
  static constexpr std::uint32_t kSlotBits = 20;
  int slot() const { return static_cast<int>((value & ((1u << kSlotBits) - 1)) - 1); }
  bool operator==(const ColliderId&) const = default;
};
inline ColliderId MakeId(int slot, std::uint32_t generation) {
  return ColliderId{((generation & 0xFFFu) << ColliderId::kSlotBits) | static_cast<std::uint32_t>(slot + 1)};
}

// The listeners on one object, with a signature of its component list (addresses and dynamic types)
// that tells when to look again. Fixed storage, so that a refresh never allocates: an object's first
// kCapacity listeners, in component order, are the ones notified.
struct ListenerCache {
  static constexpr std::size_t kCapacity = 8;
  std::uint64_t signature = 0;
  long checkedStep = -1;  // looked at in this step already
  bool known = false;
  std::size_t count = 0;
  std::array<Component*, kCapacity> listeners{};
};

struct BodyRecord {
  Rigidbody* rigidbody = nullptr;  // null: free slot
  Transform* transform = nullptr;  // the body's object, cached for the per-step loops
  GameObject* object = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCollisionShape> shape;                // the body's shape (compound or single)
  std::vector<std::unique_ptr<btCollisionShape>> parts;   // children of a compound shape
  std::vector<int> childColliders;                        // collider slot per compound child
  bool compound = false;
  btVector3 centerOfMass{0, 0, 0};  // in the object's unscaled frame
  btVector3 inertia{0, 0, 0};
  bool dirty = true;                // shape or settings must be rebuilt
  bool inWorld = false;
  int layer = 0;
  int depth = 0;
  unsigned long poseVersion = 0;
  bool hasMovePosition = false, hasMoveRotation = false;
  Vector3 movePosition{};
  Quaternion moveRotation{};
  double dampingStep = -1;
  // Before the current step (for relative velocities), and poses for interpolation.
  btVector3 lastVelocity{0, 0, 0}, lastAngularVelocity{0, 0, 0}, lastCenter{0, 0, 0};
  Vector3 previousPosition{}, currentPosition{};
  Quaternion previousRotation{}, currentRotation{};
  ListenerCache listeners;  // on the body's object
};

struct ColliderRecord {
  Collider* collider = nullptr;  // null: free slot
  std::uint32_t generation = 0;
  int body = -1;                 // owning body slot, -1 static
  int child = -1;                // index in the owning body's compound (or 0 for a single shape)
  bool trigger = false;          // the collider's trigger flag as last built
  bool dirty = true;
  // Standalone Bullet object for static and trigger colliders.
  std::unique_ptr<btCollisionObject> object;
  std::unique_ptr<btCollisionShape> shape;
  btVector3 offset{0, 0, 0};     // shape centre in the collider's unscaled frame
  int layer = 0;
  unsigned long poseVersion = 0;
  ListenerCache listeners;  // on the collider's object
};

struct JointRecord {
  ConfigurableJoint* joint = nullptr;
  std::unique_ptr<DrivenJointConstraint> constraint;
  int bodyA = -1, bodyB = -1;
  bool dirty = true;
  bool framesKnown = false;
  // Joint frames in each object's unscaled frame, fixed when the joint is first made.
  btTransform frameA = btTransform::getIdentity(), frameB = btTransform::getIdentity();
};

// A contact point as stored between steps (seen from side a: normal from b to a).
struct TouchPoint {
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 0, 0};
  btScalar separation = 0;
};

// A touching pair of colliders in one step; a < b by id value.
struct TouchPair {
  std::uint64_t key = 0;
  ColliderId a, b;
  bool trigger = false;
  bool asleep = false;  // no awake dynamic body on either side: no stay notification
  int count = 0;         // contact points, at touchPoints[first...] (this step only)
  std::uint32_t first = 0;
  btVector3 velocityA{0, 0, 0}, velocityB{0, 0, 0};  // at the first contact point, before the step
};

// Lets pairs through by the layer matrix (via the broadphase groups) and adds what Bullet leaves
// out: triggers meeting static colliders or kinematic bodies.
class LayerDispatcher : public btCollisionDispatcher {
 public:
  LayerDispatcher(btCollisionConfiguration* config, PhysicsWorld::Impl* impl) : btCollisionDispatcher(config), impl_(impl) {}

  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

 private:
  int Owner(const btCollisionObject* o) const;  // body slot, -1 for none
  PhysicsWorld::Impl* impl_;
};

// Defined by concern: set-up in physics_world.cpp, then physics_world_registry.cpp (records),
// _build.cpp (Bullet objects from components), _sync.cpp (transforms in and out around a step),
// _contacts.cpp (touching pairs), _dispatch.cpp (notifications) and _queries.cpp (lookups, rays).
struct PhysicsWorld::Impl {
  Impl();
  ~Impl();

  btDefaultCollisionConfiguration config{PooledCollisionInfo()};
  std::unique_ptr<LayerDispatcher> dispatcher;
  btDbvtBroadphase broadphase;
  SteadySolver solver;
  std::unique_ptr<SteadyDynamicsWorld> world;

  std::vector<BodyRecord> bodies;
  std::vector<int> freeBodies;
  std::vector<ColliderRecord> colliders;
  std::vector<int> freeColliders;
  std::vector<JointRecord> joints;
  std::vector<int> freeJoints;
  std::vector<int> writeOrder;   // live body slots, parents before children
  std::uint32_t layerMasks[32];
  bool topologyDirty = false;    // some colliders may have changed owner
  std::vector<int> ownerPending; // those colliders' slots
  std::vector<Collider*> subtreeColliders;  // scratch for subtree searches
  // The colliders owned by each body, in slot order, as of the flush under way: body b's are
  // ownedColliders[ownedStart[b] .. ownedStart[b + 1]). Kept storage.
  std::vector<int> ownedStart;
  std::vector<int> ownedColliders;
  std::vector<int> ownedNext;  // scratch: the next place of each body while indexing
  bool anyDirty = false;
  bool unmadeJointsMayBuild = false;  // a body came since the last flush
  bool filtersDirty = false;
  bool orderDirty = false;

  std::vector<TouchPair> touching, previous, scratch;
  std::vector<TouchPoint> touchPoints;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> order;
  std::vector<std::uint64_t> lastKeys;  // the unsorted keys of the last scan, to reuse its order
  long dispatchCount = 0;
  float lastStep = 0.02f;

  // Registration.
  int AddBody(Rigidbody& rb);
  void RemoveBody(int slot);
  int AddCollider(Collider& c);
  void RemoveCollider(int slot);
  int AddJoint(ConfigurableJoint& j);
  void RemoveJoint(int slot);
  void MarkBodyDirty(int slot);
  void MarkColliderDirty(int slot);
  void MarkJointDirty(int slot);

  // Building.
  void Flush();
  void ResolveOwners();
  void IndexOwnedColliders();
  void BuildBody(int slot);
  void BuildStandalone(int slot);
  void BuildJoint(int slot);
  void DropStandalone(ColliderRecord& r);
  void DropJointConstraint(JointRecord& r);
  void AddToWorld(btCollisionObject& o, int layer, bool rigid, bool enabled);
  void RemoveFromWorld(btCollisionObject& o, bool rigid);
  void SetDamping(BodyRecord& r, const Rigidbody& rb, double step);

  // Stepping.
  void SyncIn(double step);
  void SyncOut();
  void CollectTouches();
  void Dispatch();

  // Queries and lookups.
  Collider* ColliderAt(ColliderId id) const;
  Collider* ColliderOf(const btCollisionObject* o, int childIndex) const;
  int ColliderSlotOf(const btCollisionObject* o, int childIndex) const;
  // The one collider of an object that stands for a single collider, else -1 (compound or none).
  int SingleColliderSlotOf(const btCollisionObject* o) const;
  bool HasListeners(ColliderId id);
  bool ColliderWorldShape(int slot, const btCollisionShape*& shape, btTransform& world, btCollisionObject*& object) const;
  bool PassesLayer(int slot, int layerMask) const;
  bool IsTrigger(int slot) const;

  btTransform BodyTransformFromObject(const BodyRecord& r, const Transform& t) const;
};

}  // namespace engine
