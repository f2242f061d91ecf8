/*
 * Changes a transform's position, scale or rotation in one call, in world or local space. The Set
 * forms replace values and the Add forms shift the current position by an offset. Nothing is
 * stored here, so every call works on what the transform holds at that moment, and a later call
 * builds on the earlier ones. The transform pointer is used unchecked and must not be null.
 */
#pragma once
// Shorthand setters on a transform: each reads the current value, changes the named components and
// writes the whole value back.
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

class TransformExtension {
  using T = engine::Transform;
  using V = engine::Vector3;
  using Q = engine::Quaternion;

 public:
  // World position.
  static void SetPosition(T* t, V p) { t->set_position(p); }
  static void SetPosition(T* t, float x, float y, float z) { t->set_position(V(x, y, z)); }
  // Only world x changes, but under a rotated parent that can alter several components of the
  // local position.
  static void SetPositionX(T* t, float x) { V p = t->position(); p.x = x; t->set_position(p); }
  static void SetPositionY(T* t, float y) { V p = t->position(); p.y = y; t->set_position(p); }
  static void SetPositionZ(T* t, float z) { V p = t->position(); p.z = z; t->set_position(p); }
  // Both axes go out in one write; calling the X and Y forms in turn would set the position twice.
  static void SetPositionXY(T* t, float x, float y) { V p = t->position(); p.x = x; p.y = y; t->set_position(p); }
  static void SetPositionXZ(T* t, float x, float z) { V p = t->position(); p.x = x; p.z = z; t->set_position(p); }
  static void SetPositionYZ(T* t, float y, float z) { V p = t->position(); p.y = y; p.z = z; t->set_position(p); }
  // The other world-space Add forms end here. The offset runs along the world axes, whatever way
  // the object faces: (1, 2, 3) plus (0, 5, 0) gives (1, 7, 3).
  static void AddPosition(T* t, V d) { t->set_position(t->position() + d); }
  static void AddPosition(T* t, float x, float y, float z) { AddPosition(t, V(x, y, z)); }
  static void AddPositionX(T* t, float x) { AddPosition(t, V(x, 0, 0)); }
  static void AddPositionY(T* t, float y) { AddPosition(t, V(0, y, 0)); }
  static void AddPositionZ(T* t, float z) { AddPosition(t, V(0, 0, z)); }
  static void AddPositionXY(T* t, float x, float y) { AddPosition(t, V(x, y, 0)); }

  // Local position.
  static void SetLocalPosition(T* t, V p) { t->set_localPosition(p); }
  static void SetLocalPosition(T* t, float x, float y, float z) { t->set_localPosition(V(x, y, z)); }
  // Local values are relative to the parent, so the same x lands elsewhere in the world once the
  // parent has moved or turned.
  static void SetLocalPositionX(T* t, float x) { V p = t->localPosition(); p.x = x; t->set_localPosition(p); }
  static void SetLocalPositionY(T* t, float y) { V p = t->localPosition(); p.y = y; t->set_localPosition(p); }
  static void SetLocalPositionZ(T* t, float z) { V p = t->localPosition(); p.z = z; t->set_localPosition(p); }
  static void SetLocalPositionXY(T* t, float x, float y) { V p = t->localPosition(); p.x = x; p.y = y; t->set_localPosition(p); }
  static void SetLocalPositionXZ(T* t, float x, float z) { V p = t->localPosition(); p.x = x; p.z = z; t->set_localPosition(p); }
  static void SetLocalPositionYZ(T* t, float y, float z) { V p = t->localPosition(); p.y = y; p.z = z; t->set_localPosition(p); }
  // The offset follows the parent's axes; the object's own rotation does not turn it.
  static void AddLocalPosition(T* t, V d) { t->set_localPosition(t->localPosition() + d); }
  static void AddLocalPosition(T* t, float x, float y, float z) { AddLocalPosition(t, V(x, y, z)); }
  static void AddLocalPositionX(T* t, float x) { AddLocalPosition(t, V(x, 0, 0)); }
  static void AddLocalPositionY(T* t, float y) { AddLocalPosition(t, V(0, y, 0)); }
  static void AddLocalPositionZ(T* t, float z) { AddLocalPosition(t, V(0, 0, z)); }
  static void AddLocalPositionXY(T* t, float x, float y) { AddLocalPosition(t, V(x, y, 0)); }

  // Local scale.
  static void SetLocalScale(T* t, V s) { t->set_localScale(s); }
  // Sets all three axes alike, so earlier proportions are lost: (1, 2, 1) with 3 becomes (3, 3,
  // 3).
  static void SetLocalScale(T* t, float s) { t->set_localScale(V(s, s, s)); }
  static void SetLocalScale(T* t, float x, float y, float z) { t->set_localScale(V(x, y, z)); }
  // The value replaces the old one and does not multiply it: (2, 3, 4) with x = 5 becomes (5, 3,
  // 4).
  static void SetLocalScaleX(T* t, float x) { V s = t->localScale(); s.x = x; t->set_localScale(s); }
  static void SetLocalScaleY(T* t, float y) { V s = t->localScale(); s.y = y; t->set_localScale(s); }
  static void SetLocalScaleZ(T* t, float z) { V s = t->localScale(); s.z = z; t->set_localScale(s); }
  // Keeps z: (1, 1, 3) with 2 becomes (2, 2, 3).
  static void SetLocalScaleXY(T* t, float xy) { SetLocalScaleXY(t, xy, xy); }
  static void SetLocalScaleXY(T* t, float x, float y) { V s = t->localScale(); s.x = x; s.y = y; t->set_localScale(s); }

  // World rotation; the single-axis forms keep the other two current Euler angles.
  static void SetRotation(T* t, const Q& q) { t->set_rotation(q); }
  static void SetRotationEuler(T* t, V e) { t->set_rotation(Q::Euler(e)); }
  static void SetRotationEuler(T* t, float x, float y, float z) { t->set_rotation(Q::Euler(x, y, z)); }
  // The angles are read back from the current rotation. Several Euler triples can describe one
  // rotation, so the two kept angles may differ from those last set. For a steady turn, keep the
  // angles in the caller and set all three.
  static void SetRotationEulerX(T* t, float x) { V e = t->eulerAngles(); e.x = x; t->set_rotation(Q::Euler(e)); }
  static void SetRotationEulerY(T* t, float y) { V e = t->eulerAngles(); e.y = y; t->set_rotation(Q::Euler(e)); }
  static void SetRotationEulerZ(T* t, float z) { V e = t->eulerAngles(); e.z = z; t->set_rotation(Q::Euler(e)); }

  // Local rotation.
  static void SetLocalRotation(T* t, const Q& q) { t->set_localRotation(q); }
  // Relative to the parent: three zeros give the object its parent's orientation.
  static void SetLocalRotationEuler(T* t, float x, float y, float z) { t->set_localRotation(Q::Euler(x, y, z)); }
  // Reads the local angles, so the parent's turn does not get mixed into the two that are kept.
  static void SetLocalRotationEulerX(T* t, float x) { V e = t->localEulerAngles(); e.x = x; t->set_localRotation(Q::Euler(e)); }
  static void SetLocalRotationEulerY(T* t, float y) { V e = t->localEulerAngles(); e.y = y; t->set_localRotation(Q::Euler(e)); }
  static void SetLocalRotationEulerZ(T* t, float z) { V e = t->localEulerAngles(); e.z = z; t->set_localRotation(Q::Euler(e)); }

  // Destroys every direct child object at the end of the frame.
  static void DestroyAllChild(T* t);
};
