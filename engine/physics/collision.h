#pragma once
// What the physics world reports: contacts, ray hits, and the listener interface through which
// components hear about collisions and triggers.
#include <array>
#include <cmath>
#include <span>

#include "engine/math/vector3.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

// Layer 2 is left out of ray casts unless a mask names it.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
inline constexpr int kAllLayers = ~0;

// Whether a query sees trigger colliders: as the world's `queriesHitTriggers` says, never, or always.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// An axis-aligned box in world space.
struct Aabb {
  Vector3 min{};
  Vector3 max{};
  Vector3 center() const { return (min + max) * 0.5f; }
  Vector3 size() const { return max - min; }
  Vector3 extents() const { return (max - min) * 0.5f; }
  bool Contains(Vector3 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
  }
};

struct ContactPoint {
  Vector3 point{};        // world position of the contact
  Vector3 normal{};       // unit normal, pointing from the other collider towards this one
  float separation = 0;   // negative when the shapes overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// One collision as seen by one side: everything is about the *other* collider, except the contact
// points' thisCollider. Valid only during the notification call.
struct Collision {
  static constexpr int kMaxContacts = 4;

  Collider* collider = nullptr;     // the other collider
  Rigidbody* rigidbody = nullptr;   // the other collider's rigid body, or null when it is static
  // The other body's velocity minus this one's (at the contact), taken before the step that
  // produced the contact.
  Vector3 relativeVelocity{};
  int contactCount = 0;
  std::array<ContactPoint, kMaxContacts> contactBuffer{};

  std::span<const ContactPoint> contacts() const {
    return {contactBuffer.data(), static_cast<size_t>(contactCount)};
  }
  const ContactPoint& GetContact(int i) const { return contactBuffer.at(static_cast<size_t>(i)); }
  GameObject* gameObject() const;
  Transform* transform() const;
};

struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's rigid body, or null when it is static
  Vector3 point{};
  Vector3 normal{};
  float distance = 0;
  Transform* transform() const;    // the rigid body's transform, else the collider's
};

// Mix into a component to hear about the colliders on its object (and, on a rigid body's object,
// about every collider of that body, including those on child objects). Collision callbacks happen
// when at least one side is a non-kinematic rigid body; trigger callbacks when either side is a
// trigger. All calls come from PhysicsWorld::Simulate after the step, on the main thread.
class CollisionListener {
 public:
  virtual ~CollisionListener() = default;
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
};

}  // namespace engine
