#pragma once
// Scene objects: a name, tag, layer, active flag, one Transform and any number of components.
// Activation propagates to children: an object is active in the hierarchy when it and all its
// parents are active.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_cast.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;
class GameObject;

// Takes back the copies it handed out (a pool). A copy with a recycler is returned to it instead of
// being deleted when it is destroyed (Scene::Destroy), at the same point of the frame.
class Recycler {
 public:
  // `object` is hidden and reads as absent through every earlier reference; it may be handed out again.
  virtual void Recycle(GameObject& object) = 0;
  // `object` is being deleted for good (its parent or the scene went): the recycler must drop it.
  virtual void Forget(GameObject& object) = 0;

 protected:
  ~Recycler() = default;
};

class GameObject final : public Object {
 public:
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  Transform* transform() const { return transform_; }
  Scene* scene() const { return scene_; }

  const std::string& tag() const { return tag_; }
  void set_tag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void set_layer(int l) { layer_ = l; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  // True once Destroy has been requested for this object or a parent.
  bool destroying() const { return destroying_; }

  // The pool this object is a copy of, if any (see Recycler).
  Recycler* recycler() const { return recycler_; }
  void set_recycler(Recycler* recycler) { recycler_ = recycler; }
  // Hides the object now and hands it back to its pool; every reference made before reads as
  // absent from here on. Without a pool it is only hidden.
  void ReturnToPool();
  // RenewIdentity on this object, its components and its whole subtree.
  void RenewTreeIdentity();

  // Adds a component; when the object is active it is awoken and enabled at once.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c), true);
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (!c->destroying_)
        if (auto* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
      if (!c->destroying_)
        if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
  }
  // Depth-first, this object first. Inactive objects are skipped unless includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    return FirstInChildren<T>(includeInactive);
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    CollectInChildren<T>(out, includeInactive);
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    GetComponentsInChildren<T>(out, includeInactive);
    return out;
  }
  // This object first, then each parent in turn.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
      if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Scene;
  friend class Component;
  friend class Transform;
  explicit GameObject(Scene& scene, std::string name);
  void Attach(std::unique_ptr<Component> c, bool runLifecycle);
  // Brings components of this subtree to life (Awake, OnEnable) or puts them to sleep.
  void PropagateActivation(bool nowActive);
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);

  Scene* scene_;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  // The walks below GetComponent(s)InChildren, for an object active in the hierarchy (or with
  // inactive ones included): a child is then active in the hierarchy exactly when it is active
  // itself, so no walk up to the root is needed per object.
  template <class T>
  T* FirstInChildren(bool includeInactive) const {
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children()) {
      const GameObject* go = child->gameObject();
      if (includeInactive || go->activeSelf_)
        if (auto* t = go->FirstInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    GetComponents<T>(out);
    for (Transform* child : transform_->children()) {
      const GameObject* go = child->gameObject();
      if (includeInactive || go->activeSelf_) go->CollectInChildren<T>(out, includeInactive);
    }
  }
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool destroying_ = false;
  bool freedOverFrames_ = false;  // destroyed by Scene::DestroyOverFrames
  long sceneSlot_ = -1;
  Recycler* recycler_ = nullptr;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_ ? gameObject_->GetComponentInParent<T>() : nullptr;
}

}  // namespace engine
