/*
 * Plays controller states by writing sampled clip poses to the transforms below this object. Bone
 * names are resolved once by Bind, so the per-frame path from Update to Evaluate only walks
 * ready-made pairs of curve and transform. The curve pointers lead into clips that controller_
 * keeps alive, so bindings must be rebuilt whenever the controller changes. A state_ of -1 means
 * that nothing is playing.
 */
#include "engine/animation/animator.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

namespace {
// Must stay in the order of HumanBodyBones, because the enum value is the index into avatar.
const char* const kDefaultBoneNames[] = {
    "Hips", "Spine", "Chest", "Head",
    "LeftUpperArm", "LeftLowerArm", "LeftHand", "RightUpperArm", "RightLowerArm", "RightHand",
    "LeftUpperLeg", "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg", "RightFoot"};

// Searches depth first, starting with root itself; when names repeat, the first match in child
// order wins.
Transform* FindDeep(Transform* root, const std::string& name) {
  if (root->gameObject()->name() == name) return root;
  for (Transform* c : root->children())
    if (Transform* t = FindDeep(c, name)) return t;
  return nullptr;
}
}  // namespace

Animator::Animator() {
  for (size_t i = 0; i < avatar.size(); ++i) avatar[i] = kDefaultBoneNames[i];
}

// The bindings point at the original's bones, so they are not copied. The copy has no current
// state until Play is called, which then binds it to its own bones.
Animator::Animator(const Animator& o) : ComponentBase(o), avatar(o.avatar), speed(o.speed), controller_(o.controller_) {}

void Animator::set_runtimeAnimatorController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  // Cleared before Play, which would otherwise index the new controller with the old state or
  // return early on an equal name.
  state_ = -1;
  time_ = 0;
  Bind();
  if (controller_) Play(controller_->defaultState);
}

// Binding again (a copy handed out anew, a controller set again) reuses the lists' storage.
void Animator::Bind() {
  if (!controller_ || !gameObject()) {
    bindings_.clear();
    return;
  }
  bindings_.resize(controller_->states.size());
  for (size_t i = 0; i < controller_->states.size(); ++i) {
    const AnimatorState& s = controller_->states[i];
    std::vector<Binding>& list = bindings_[i];
    list.clear();
    if (!s.clip) continue;
    list.reserve(s.clip->curves.size());
    // Curves whose bone is not found are left out, so a clip can run on a skeleton that lacks some
    // of its bones.
    for (const BoneCurve& c : s.clip->curves)
      if (Transform* bone = FindDeep(transform(), c.bone)) list.push_back({&c, bone});
  }
}

void Animator::Play(const std::string& state) {
  if (!controller_) return;
  if (state_ >= 0 && controller_->states[static_cast<size_t>(state_)].name == state) return;
  for (size_t i = 0; i < controller_->states.size(); ++i)
    if (controller_->states[i].name == state) {
      // The sizes differ when the controller was set before there was a game object, or on a fresh
      // copy.
      if (bindings_.size() != controller_->states.size()) Bind();
      state_ = static_cast<int>(i);
      time_ = 0;
      return;
    }
  Log::Warning("[Animator.Play] no state named {} in {}", state, controller_->name);
}

const std::string& Animator::currentStateName() const {
  static const std::string kNone;
  return controller_ && state_ >= 0 ? controller_->states[static_cast<size_t>(state_)].name : kNone;
}

float Animator::normalizedTime() const {
  if (!controller_ || state_ < 0) return 0;
  const AnimatorState& s = controller_->states[static_cast<size_t>(state_)];
  return s.clip ? time_ / s.clip->length : 0;
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
  if (!gameObject() || bone == HumanBodyBones::Count) return nullptr;
  return FindDeep(transform(), avatar[static_cast<size_t>(bone)]);
}

void Animator::Evaluate() {
  if (!controller_ || state_ < 0 || static_cast<size_t>(state_) >= bindings_.size()) return;
  const AnimatorState& s = controller_->states[static_cast<size_t>(state_)];
  if (!s.clip) return;
  float t = time_;
  if (s.clip->loop) {
    // A looping clip of 2 s at time 5 is sampled at 1 s; a clip that does not loop holds its end
    // pose instead.
    t = std::fmod(t, s.clip->length);
  } else if (t > s.clip->length) {
    t = s.clip->length;
  }
  for (const Binding& b : bindings_[static_cast<size_t>(state_)]) {
    b.bone->set_localRotation(AnimationClip::SampleRotation(*b.curve, t));
    Vector3 p;
    if (AnimationClip::SamplePosition(*b.curve, t, p)) b.bone->set_localPosition(p);
  }
}

void Animator::Update() {
  if (!controller_ || state_ < 0) return;
  const AnimatorState& s = controller_->states[static_cast<size_t>(state_)];
  // Both speeds multiply: a 0.02 s frame at speed 1.5 in a state of speed 2 advances the clip by
  // 0.06 s.
  time_ += engine().time().deltaTime() * speed * s.speed;
  Evaluate();
}

}  // namespace engine
