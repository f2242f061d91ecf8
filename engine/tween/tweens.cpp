/*
 * Wraps a caller's getter and setter for a float, Vector3 or Vector4 in a TweenTarget that speaks
 * plain float arrays, then hands it with the end value to the current engine's TweenManager.
 */
#include "engine/tween/tweens.h"

namespace engine {

namespace {
// With no owner, `life` stays empty and nothing ends the tween early, so whatever the getter and
// setter capture must outlive it.
void WatchOwner(TweenTarget& target, const Object* owner) {
  if (owner) target.life = owner->life();
}
}  // namespace

Tween Tweens::To(std::function<float()> get, std::function<void(float)> set, float to, float duration,
                 const Object* owner) {
  TweenTarget target;
  WatchOwner(target, owner);
  // `get` and `set` stay null so that the custom functions are used; `object` then serves as the
  // key for Kill, and these lambdas never touch it, which is why casting away const does no harm
  // here.
  target.object = const_cast<Object*>(owner);
  target.dims = 1;
  target.customGet = [g = std::move(get)](float* out) { out[0] = g(); };
  target.customSet = [s = std::move(set)](const float* in) { s(in[0]); };
  return TweenManager::Current().To(target, &to, duration);
}

Tween Tweens::To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to, float duration,
                 const Object* owner) {
  TweenTarget target;
  WatchOwner(target, owner);
  target.object = const_cast<Object*>(owner);
  target.dims = 3;
  target.customGet = [g = std::move(get)](float* out) {
    Vector3 v = g();
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
  };
  target.customSet = [s = std::move(set)](const float* in) { s(Vector3(in[0], in[1], in[2])); };
  float e[3] = {to.x, to.y, to.z};
  return TweenManager::Current().To(target, e, duration);
}

Tween Tweens::To(std::function<Vector4()> get, std::function<void(Vector4)> set, Vector4 to, float duration,
                 const Object* owner) {
  TweenTarget target;
  WatchOwner(target, owner);
  target.object = const_cast<Object*>(owner);
  target.dims = 4;
  target.customGet = [g = std::move(get)](float* out) {
    Vector4 v = g();
    out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w;
  };
  target.customSet = [s = std::move(set)](const float* in) { s(Vector4{in[0], in[1], in[2], in[3]}); };
  float e[4] = {to.x, to.y, to.z, to.w};
  return TweenManager::Current().To(target, e, duration);
}

}  // namespace engine
