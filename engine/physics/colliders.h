#pragma once
#include "engine/physics/world_link.h"
// Collision shapes. A collider joins the nearest Rigidbody on its object or above it (several
// colliders of one body form a compound); with no Rigidbody above it, it is static. A trigger
// collider never pushes anything and only reports overlaps.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector3.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/collision.h"

namespace engine {

class Rigidbody;

class Collider : public Component {
 public:
  bool isTrigger() const { return isTrigger_; }
  void set_isTrigger(bool on);
  // Surface friction (0 slides, 1 grips) and bounciness (0 dead, 1 elastic).
  float friction() const { return friction_; }
  void set_friction(float f);
  float bounciness() const { return bounciness_; }
  void set_bounciness(float b);

  // The rigid body this collider belongs to, or null for a static collider.
  Rigidbody* attachedRigidbody() const;
  // World-space bounding box (empty at the collider's position while it is not in a world).
  Aabb bounds() const;
  // The closest point of this collider to `point` (the point itself when inside); approximate for
  // rotated shapes: exact for spheres, boxes and capsules.
  Vector3 ClosestPoint(Vector3 point) const;
  // Casts a ray against this collider alone, whatever its layer or trigger flag.
  bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = INFINITY) const;

  ~Collider() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider() = default;
  Collider(const Collider& o) : Component(o), isTrigger_(o.isTrigger_), friction_(o.friction_), bounciness_(o.bounciness_) {}
  // Call after changing a shape setting so that the world rebuilds what uses it.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorld::Impl;
  using Link = WorldLink;
  bool isTrigger_ = false;
  float friction_ = 0.6f;
  float bounciness_ = 0;
  Link link_;
};

class BoxCollider : public ComponentBase<BoxCollider, Collider> {
 public:
  Vector3 center() const { return center_; }
  void set_center(Vector3 c) { center_ = c; ShapeChanged(); }
  Vector3 size() const { return size_; }
  void set_size(Vector3 s) { size_ = s; ShapeChanged(); }

 private:
  Vector3 center_{};
  Vector3 size_{1, 1, 1};
};

class SphereCollider : public ComponentBase<SphereCollider, Collider> {
 public:
  Vector3 center() const { return center_; }
  void set_center(Vector3 c) { center_ = c; ShapeChanged(); }
  float radius() const { return radius_; }
  void set_radius(float r) { radius_ = r; ShapeChanged(); }

 private:
  Vector3 center_{};
  float radius_ = 0.5f;
};

// A capsule along local x (direction 0), y (1, the default) or z (2); `height` is the full length
// including both caps (never shorter than the diameter).
class CapsuleCollider : public ComponentBase<CapsuleCollider, Collider> {
 public:
  Vector3 center() const { return center_; }
  void set_center(Vector3 c) { center_ = c; ShapeChanged(); }
  float radius() const { return radius_; }
  void set_radius(float r) { radius_ = r; ShapeChanged(); }
  float height() const { return height_; }
  void set_height(float h) { height_ = h; ShapeChanged(); }
  int direction() const { return direction_; }
  void set_direction(int d) { direction_ = d < 0 ? 0 : (d > 2 ? 2 : d); ShapeChanged(); }

 private:
  Vector3 center_{};
  float radius_ = 0.5f;
  float height_ = 2;
  int direction_ = 1;
};

// The convex hull of a set of points in the object's local frame (a mesh's vertices).
class MeshCollider : public ComponentBase<MeshCollider, Collider> {
 public:
  const std::vector<Vector3>& vertices() const { return vertices_; }
  void set_vertices(std::vector<Vector3> v) { vertices_ = std::move(v); ShapeChanged(); }
  // set_vertices copying `v` into the collider's own list (its storage kept).
  void AssignVertices(const std::vector<Vector3>& v) { vertices_.assign(v.begin(), v.end()); ShapeChanged(); }
  // Room for `count` vertices, so that later assignments no bigger allocate nothing, and for the
  // calling thread to build a hull of as many points.
  void ReserveVertices(size_t count);
  // Only convex hulls are supported; the flag is kept for authored data.
  bool convex() const { return true; }
  void set_convex(bool) {}

 private:
  std::vector<Vector3> vertices_;
};

}  // namespace engine
