/*
 * Keeps a local pose and the links to parent and children, from which the world pose follows. The
 * inline conversions all rest on two reads: rotation() for directions and localToWorldMatrix() for
 * points and vectors. Euler angles are only a view, since their setters convert to a quaternion
 * and hand over to the quaternion setters. The world matrix and rotation sit in mutable members,
 * so that const reads can refresh them.
 */
#pragma once
// Position, rotation and scale in a hierarchy. Every GameObject has exactly one.
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

class Transform final : public ComponentBase<Transform> {
 public:
  Transform() = default;
  // Copies the local pose alone. The copy starts with no parent, no children, a dirty cache and
  // pose version 0, so it never points into the source's hierarchy.
  Transform(const Transform& o)
      : ComponentBase(o), localPosition_(o.localPosition_), localRotation_(o.localRotation_), localScale_(o.localScale_) {}

  Vector3 localPosition() const { return localPosition_; }
  void set_localPosition(Vector3 p);
  Quaternion localRotation() const { return localRotation_; }
  void set_localRotation(const Quaternion& q);
  Vector3 localScale() const { return localScale_; }
  void set_localScale(Vector3 s);
  // Worked out from the quaternion, so the angles may differ from those set: a y of -90 reads back
  // as about 270.
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void set_localEulerAngles(Vector3 e) { set_localRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  void set_position(Vector3 p);
  Quaternion rotation() const;
  void set_rotation(const Quaternion& q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void set_eulerAngles(Vector3 e) { set_rotation(Quaternion::Euler(e)); }
  // World scale, ignoring any shear from rotated non-uniform parents.
  Vector3 lossyScale() const;
  void SetPositionAndRotation(Vector3 p, const Quaternion& q);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 right() const { return rotation() * Vector3::right(); }

  const Matrix4x4& localToWorldMatrix() const;
  // Inverts anew on each call, so keep the result when converting many points. A zero scale on any
  // axis leaves no inverse, and Matrix4x4::inverse() then gives the identity.
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
  Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
  Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
  // Turns the direction without scaling or moving it, so its length is kept; TransformVector
  // applies scale as well.
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
  Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }

  void Translate(Vector3 delta, bool worldSpace = false);
  void Rotate(Vector3 eulerDegrees, bool worldSpace = false);
  void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up());

  Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world pose is kept, otherwise the local one.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root();
  int childCount() const { return static_cast<int>(children_.size()); }
  // A negative index becomes a huge size_t, so at() throws std::out_of_range for it just as for
  // one past the end.
  Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
  // This is the live list, so changing the children during a loop over it can invalidate the
  // iterators.
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  // A descendant by name; "a/b" walks through children named a then b.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* other) const;

  // Grows whenever this transform's world pose may have changed; lets other systems sync cheaply.
  unsigned long poseVersion() const { return poseVersion_; }

 private:
  void MarkDirty();
  void DetachFromParent();

  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  mutable Matrix4x4 world_;
  mutable Quaternion worldRotation_;
  // Starts true because world_ begins as the identity, whatever the local pose is.
  mutable bool dirty_ = true;
  unsigned long poseVersion_ = 0;

  friend class GameObject;
  friend class Scene;
};

}  // namespace engine
