/*
 * Runs the lifecycle callbacks of a GameObject's components as they are attached and as the object
 * or an ancestor is switched on or off. A switch walks the object's own components first, then its
 * active children. live_ changes together with scene registration, and a std::exception from a
 * callback is logged so that the walk goes on.
 */
#include "engine/core/game_object.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

namespace {
void CallAwake(Component& c) {
  try {
    c.Awake();
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
}
}  // namespace

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene) {
  set_name(std::move(name));
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  t->gameObject_ = this;
  t->awoken_ = true;
  components_.push_back(std::move(t));
}

GameObject::~GameObject() { MarkDead(); }

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (!t->gameObject()->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Under an inactive parent both readings are false, so only the flag changes; the parent's own
  // activation reads it later.
  bool before = activeInHierarchy();
  activeSelf_ = active;
  bool after = activeInHierarchy();
  if (before != after) PropagateActivation(after);
}

void GameObject::ReturnToPool() {
  // Comes first so that OnDisable runs before identities are renewed; without a recycler the
  // object just stays inactive.
  SetActive(false);
  if (!recycler_) return;
  RenewTreeIdentity();
  recycler_->Recycle(*this);
}

void GameObject::RenewTreeIdentity() {
  RenewIdentity();
  for (const auto& c : components_) c->RenewIdentity();
  for (Transform* child : transform_->children()) child->gameObject()->RenewTreeIdentity();
}

void GameObject::EnableComponent(Component& c) {
  if (c.live_ || c.destroying_ || !c.enabled_) return;
  // Set before OnEnable, so a callback that disables its own component gets past
  // DisableComponent's guard and is unregistered.
  c.live_ = true;
  scene_->Register(c);
  try {
    c.OnEnable();
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
}

void GameObject::DisableComponent(Component& c) {
  if (!c.live_) return;
  c.live_ = false;
  scene_->Unregister(c);
  try {
    c.OnDisable();
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
}

void GameObject::PropagateActivation(bool nowActive) {
  // Index loops: callbacks may add components or children.
  if (nowActive) {
    for (size_t i = 0; i < components_.size(); ++i) {
      Component& c = *components_[i];
      if (c.destroying_) continue;
      if (!c.awoken_) {
        c.awoken_ = true;
        CallAwake(c);
        if (!activeInHierarchy()) return;  // Awake deactivated us
      }
      EnableComponent(c);
    }
  } else {
    for (size_t i = 0; i < components_.size(); ++i) {
      Component& c = *components_[i];
      if (c.live_) c.engine().routines().StopAll(c);
      DisableComponent(c);
    }
  }
  for (size_t i = 0; i < transform_->children().size(); ++i) {
    GameObject* child = transform_->children()[i]->gameObject();
    if (child->activeSelf_) child->PropagateActivation(nowActive);  // an inactive child's subtree is unchanged
  }
}

void GameObject::Attach(std::unique_ptr<Component> c, bool runLifecycle) {
  Component& ref = *c;
  ref.gameObject_ = this;
  components_.push_back(std::move(c));
  // On an inactive object awoken_ stays false, and PropagateActivation calls Awake later. A
  // disabled component still gets Awake here, but no OnEnable.
  if (runLifecycle && activeInHierarchy()) {
    ref.awoken_ = true;
    CallAwake(ref);
    if (activeInHierarchy()) EnableComponent(ref);
  }
}

}  // namespace engine
