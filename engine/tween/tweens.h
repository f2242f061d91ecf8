/*
 * Turns one-line requests such as moving a transform or fading an image into a TweenTarget plus an
 * end value, and passes both to the current engine's TweenManager, which does the animating. Each
 * target carries an object pointer and a getter and setter that translate between the object's
 * property and a short float array. Transform properties and axes are template arguments, so their
 * accessors are plain function pointers that need no captured state. Setters that animate part of
 * a value read the rest back from the object on each write. Objects derived from Object also lend
 * their life token to the target.
 */
#pragma once
// Creating tweens: move, local move, scale, rotate, anchored position, fade, colour, path, punch and
// custom getter/setter tweens, all on the current engine's TweenManager.
//
//   engine::Tweens::Move(transform, {0, 3, 0}, 0.4f).SetEase(engine::Ease::OutQuint);
//   engine::Tweens::AnchorPosY(rect, -15, 0.05f);
//   engine::Tweens::Fade(image, 0, 0.25f).SetUpdate(true);
//
// Anchored-position tweens work on any object offering
//   Vector2 anchoredPosition() const;  void set_anchoredPosition(Vector2);
// and fade / colour tweens on any object offering
//   C color() const;  void set_color(C);     (C with float members r, g, b, a)
// Targets that are engine Objects (components, transforms) are watched: a tween whose target is
// destroyed ends quietly.
#include <concepts>
#include <functional>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

namespace engine {

// The getter is tested through a const reference, so a type whose `anchoredPosition()` is not
// const is rejected.
template <class T>
concept AnchoredPositionTarget = requires(T& t, const T& ct, Vector2 v) {
  { ct.anchoredPosition() } -> std::convertible_to<Vector2>;
  t.set_anchoredPosition(v);
};

// Only `a` is checked, which is all Fade needs; a colour lacking r, g or b passes here and fails
// to compile inside ColorTo instead.
template <class T>
concept ColorTarget = requires(T& t, const T& ct) {
  ct.color().a;
  t.set_color(ct.color());
};

namespace tween_detail {

// Used as a template argument, never stored in a target: each property and axis pair gets its own
// getter and setter.
enum class TransformProp { Position, LocalPosition, LocalScale, Rotation, LocalRotation };

// Exactly one branch survives for a given P, so each instantiation is a single call. Rotations
// come out as Euler angles, which lets them be tweened as three floats like a position.
template <TransformProp P>
Vector3 Read(const Transform& t) {
  if constexpr (P == TransformProp::Position) return t.position();
  if constexpr (P == TransformProp::LocalPosition) return t.localPosition();
  if constexpr (P == TransformProp::LocalScale) return t.localScale();
  if constexpr (P == TransformProp::Rotation) return t.eulerAngles();
  if constexpr (P == TransformProp::LocalRotation) return t.localEulerAngles();
}

// Counterpart of Read: a new property needs a branch in both. Angles are turned back into a
// quaternion here, so a later Read may return a different but equivalent set of angles.
template <TransformProp P>
void Write(Transform& t, Vector3 v) {
  if constexpr (P == TransformProp::Position) t.set_position(v);
  if constexpr (P == TransformProp::LocalPosition) t.set_localPosition(v);
  if constexpr (P == TransformProp::LocalScale) t.set_localScale(v);
  if constexpr (P == TransformProp::Rotation) t.set_rotation(Quaternion::Euler(v));
  if constexpr (P == TransformProp::LocalRotation) t.set_localRotation(Quaternion::Euler(v));
}

// Axis -1: all three components; 0, 1, 2: x, y or z alone.
template <TransformProp P, int Axis>
TweenTarget TransformTarget(Transform* t) {
  TweenTarget target;
  target.object = t;
  if (t) target.life = t->life();
  // Must equal the number of floats the getter and setter below touch, since it tells the manager
  // how long the arrays are.
  target.dims = Axis < 0 ? 3 : 1;
  // From 350 to 10 degrees, for example, the shorter way is 20 forward rather than 340 back.
  target.angles = P == TransformProp::Rotation || P == TransformProp::LocalRotation;
  // The unary plus converts the lambda to a function pointer, which works only while it captures
  // nothing; P and Axis are compile-time constants and need no capture.
  target.get = +[](void* o, float* out) {
    Vector3 v = Read<P>(*static_cast<Transform*>(o));
    if constexpr (Axis < 0) {
      out[0] = v.x, out[1] = v.y, out[2] = v.z;
    } else {
      out[0] = v[Axis];
    }
  };
  target.set = +[](void* o, const float* in) {
    auto& tr = *static_cast<Transform*>(o);
    if constexpr (Axis < 0) {
      Write<P>(tr, Vector3(in[0], in[1], in[2]));
    } else {
      // Reads the vector afresh on each write, so the other two components keep whatever other
      // code or another tween has given them. With (1, 2, 3), Axis 1 and an input of 5, the result
      // written is (1, 5, 3). Writing back a vector remembered from the start would undo such
      // changes.
      Vector3 v = Read<P>(tr);
      v[Axis] = in[0];
      Write<P>(tr, v);
    }
  };
  return target;
}

// For a T not derived from Object there is no life token, so the caller must keep the object
// alive, or kill the tween, before destroying it.
template <class T>
void Watch(TweenTarget& target, T* object) {
  // The address is stored as it converts from T*, so accessors must cast back to exactly T. Kill
  // needs the same address too: under multiple inheritance a pointer to a base may differ.
  target.object = object;
  if constexpr (std::is_base_of_v<Object, T>) {
    if (object) target.life = object->life();
  }
}

// Meant for Axis -1, where `dims` is 3 and matches the three floats in `e`; single axes go through
// TransformTo1.
template <TransformProp P, int Axis>
Tween TransformTo(Transform* t, Vector3 end, float duration) {
  float e[3] = {end.x, end.y, end.z};
  return TweenManager::Current().To(TransformTarget<P, Axis>(t), e, duration);
}
// Passes the address of one float, so Axis must be 0, 1 or 2; with -1 the target would have `dims`
// 3 and the end value would be read past its end.
template <TransformProp P, int Axis>
Tween TransformTo1(Transform* t, float end, float duration) {
  return TweenManager::Current().To(TransformTarget<P, Axis>(t), &end, duration);
}

}  // namespace tween_detail

// Holds no state: every call looks up the current engine's manager, so an engine must be current
// by then.
class Tweens {
  using P = tween_detail::TransformProp;

 public:
  // World position.
  static Tween Move(Transform* t, Vector3 to, float duration) { return tween_detail::TransformTo<P::Position, -1>(t, to, duration); }
  static Tween MoveX(Transform* t, float to, float duration) { return tween_detail::TransformTo1<P::Position, 0>(t, to, duration); }
  static Tween MoveY(Transform* t, float to, float duration) { return tween_detail::TransformTo1<P::Position, 1>(t, to, duration); }
  static Tween MoveZ(Transform* t, float to, float duration) { return tween_detail::TransformTo1<P::Position, 2>(t, to, duration); }
  // Local position.
  static Tween LocalMove(Transform* t, Vector3 to, float duration) { return tween_detail::TransformTo<P::LocalPosition, -1>(t, to, duration); }
  static Tween LocalMoveX(Transform* t, float to, float duration) { return tween_detail::TransformTo1<P::LocalPosition, 0>(t, to, duration); }
  static Tween LocalMoveY(Transform* t, float to, float duration) { return tween_detail::TransformTo1<P::LocalPosition, 1>(t, to, duration); }
  static Tween LocalMoveZ(Transform* t, float to, float duration) { return tween_detail::TransformTo1<P::LocalPosition, 2>(t, to, duration); }
  // Local scale.
  static Tween Scale(Transform* t, Vector3 to, float duration) { return tween_detail::TransformTo<P::LocalScale, -1>(t, to, duration); }
  // Ends uniform whatever the start: a scale of (1, 2, 1) tweened to 2 finishes at (2, 2, 2).
  static Tween Scale(Transform* t, float to, float duration) { return Scale(t, Vector3(to, to, to), duration); }
  static Tween ScaleX(Transform* t, float to, float duration) { return tween_detail::TransformTo1<P::LocalScale, 0>(t, to, duration); }
  static Tween ScaleY(Transform* t, float to, float duration) { return tween_detail::TransformTo1<P::LocalScale, 1>(t, to, duration); }
  static Tween ScaleZ(Transform* t, float to, float duration) { return tween_detail::TransformTo1<P::LocalScale, 2>(t, to, duration); }
  // Rotation as Euler angles in degrees (the shorter way round unless relative).
  static Tween Rotate(Transform* t, Vector3 toEuler, float duration) { return tween_detail::TransformTo<P::Rotation, -1>(t, toEuler, duration); }
  static Tween LocalRotate(Transform* t, Vector3 toEuler, float duration) { return tween_detail::TransformTo<P::LocalRotation, -1>(t, toEuler, duration); }

  // Along waypoints from the current position (world or local).
  static Tween Path(Transform* t, const std::vector<Vector3>& waypoints, float duration, PathType type = PathType::Linear) {
    // The waypoints are absolute world positions, passed as pointer and count; an empty vector
    // gives a count of 0 and a pointer that must not be read.
    return TweenManager::Current().Path(tween_detail::TransformTarget<P::Position, -1>(t), waypoints.data(),
                                        static_cast<int>(waypoints.size()), duration, type);
  }
  static Tween LocalPath(Transform* t, const std::vector<Vector3>& waypoints, float duration, PathType type = PathType::Linear) {
    return TweenManager::Current().Path(tween_detail::TransformTarget<P::LocalPosition, -1>(t), waypoints.data(),
                                        static_cast<int>(waypoints.size()), duration, type);
  }

  // Decaying shakes about the current value; `vibrato` = oscillations over the duration, `elasticity`
  // in [0, 1] = how far it swings back past the start.
  static Tween PunchPosition(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1) {
    // Works on the local position, so the punch is measured in the parent's space and the shake
    // rides along when the parent moves.
    return PunchOf(tween_detail::TransformTarget<P::LocalPosition, -1>(t), punch, duration, vibrato, elasticity);
  }
  static Tween PunchScale(Transform* t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1) {
    return PunchOf(tween_detail::TransformTarget<P::LocalScale, -1>(t), punch, duration, vibrato, elasticity);
  }
  static Tween PunchRotation(Transform* t, Vector3 punchEuler, float duration, int vibrato = 10, float elasticity = 1) {
    return PunchOf(tween_detail::TransformTarget<P::LocalRotation, -1>(t), punchEuler, duration, vibrato, elasticity);
  }

  // Anchored position of a screen rectangle.
  template <AnchoredPositionTarget T>
  static Tween AnchorPos(T* rect, Vector2 to, float duration) {
    // Two floats to match the `dims` of 2 that Axis -1 gives; the X and Y versions pass one.
    float e[2] = {to.x, to.y};
    return TweenManager::Current().To(AnchorTarget<T, -1>(rect), e, duration);
  }
  template <AnchoredPositionTarget T>
  static Tween AnchorPosX(T* rect, float to, float duration) {
    return TweenManager::Current().To(AnchorTarget<T, 0>(rect), &to, duration);
  }
  template <AnchoredPositionTarget T>
  static Tween AnchorPosY(T* rect, float to, float duration) {
    return TweenManager::Current().To(AnchorTarget<T, 1>(rect), &to, duration);
  }

  // Alpha of a coloured object (sprite, image, text, ...).
  template <ColorTarget T>
  static Tween Fade(T* object, float toAlpha, float duration) {
    TweenTarget target;
    tween_detail::Watch(target, object);
    target.dims = 1;
    target.get = +[](void* o, float* out) { out[0] = static_cast<T*>(o)->color().a; };
    target.set = +[](void* o, const float* in) {
      auto* obj = static_cast<T*>(o);
      // Takes the current colour on each write and replaces only alpha, so r, g and b can be
      // changed by other code during the fade. `auto` keeps the object's own colour type.
      auto c = obj->color();
      c.a = in[0];
      obj->set_color(c);
    };
    return TweenManager::Current().To(target, &toAlpha, duration);
  }
  // All four channels of a coloured object.
  template <ColorTarget T, class C>
  static Tween ColorTo(T* object, C to, float duration) {
    TweenTarget target;
    tween_detail::Watch(target, object);
    target.dims = 4;
    target.get = +[](void* o, float* out) {
      auto c = static_cast<T*>(o)->color();
      out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
    };
    target.set = +[](void* o, const float* in) {
      auto* obj = static_cast<T*>(o);
      // Starts from the object's own colour so that its type is kept, which may differ from C. All
      // four channels are then overwritten, so a Fade running on the same object competes for
      // alpha and the later write wins.
      auto c = obj->color();
      c.r = in[0], c.g = in[1], c.b = in[2], c.a = in[3];
      obj->set_color(c);
    };
    // Braces forbid narrowing, so a C with double or integer channels does not compile.
    float e[4] = {to.r, to.g, to.b, to.a};
    return TweenManager::Current().To(target, e, duration);
  }

  // Custom getter and setter. `owner`, when given, is watched like a target.
  static Tween To(std::function<float()> get, std::function<void(float)> set, float to, float duration,
                  const Object* owner = nullptr);
  // The float, Vector3 and Vector4 overloads differ in what the getter returns, what the setter
  // accepts and the type of `to`; all three must agree.
  static Tween To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to, float duration,
                  const Object* owner = nullptr);
  static Tween To(std::function<Vector4()> get, std::function<void(Vector4)> set, Vector4 to, float duration,
                  const Object* owner = nullptr);

  static Sequence NewSequence() { return TweenManager::Current().NewSequence(); }
  // Kills every tween playing on its own whose target is `object`.
  static int Kill(const void* object, bool complete = false) { return TweenManager::Current().Kill(object, complete); }

 private:
  // Sends three floats, so the target must have `dims` 3; the callers above all build theirs with
  // Axis -1.
  static Tween PunchOf(const TweenTarget& target, Vector3 punch, float duration, int vibrato, float elasticity) {
    float p[3] = {punch.x, punch.y, punch.z};
    return TweenManager::Current().Punch(target, p, duration, vibrato, elasticity);
  }

  // Axis follows the transform convention: negative for both components, 0 for x, and any other
  // value for y. `dims` and the branches in both lambdas must change together.
  template <class T, int Axis>
  static TweenTarget AnchorTarget(T* rect) {
    TweenTarget target;
    tween_detail::Watch(target, rect);
    target.dims = Axis < 0 ? 2 : 1;
    target.get = +[](void* o, float* out) {
      Vector2 v = static_cast<T*>(o)->anchoredPosition();
      if constexpr (Axis < 0) {
        out[0] = v.x, out[1] = v.y;
      } else if constexpr (Axis == 0) {
        out[0] = v.x;
      } else {
        out[0] = v.y;
      }
    };
    target.set = +[](void* o, const float* in) {
      auto* r = static_cast<T*>(o);
      // Fetched on each write so that an X tween and a Y tween can run on one rectangle without
      // resetting each other's component.
      Vector2 v = r->anchoredPosition();
      if constexpr (Axis < 0) {
        v = Vector2(in[0], in[1]);
      } else if constexpr (Axis == 0) {
        v.x = in[0];
      } else {
        v.y = in[0];
      }
      r->set_anchoredPosition(v);
    };
    return target;
  }
};

}  // namespace engine
