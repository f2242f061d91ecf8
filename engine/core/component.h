#pragma once
// Components: behaviour attached to a GameObject, with the engine's lifecycle.
//
// Lifecycle, in order: Awake (once, when its object is first active), OnEnable (each time it becomes
// active and enabled), Start (once, before its first FixedUpdate or Update), FixedUpdate / Update /
// LateUpdate (while active and enabled), OnDisable, OnDestroy (once, if it was awoken).
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class Engine;
class GameObject;
class Transform;

class Component : public Object {
 public:
  Component() = default;
  // Copies authored settings only; the copy belongs to no object until attached.
  Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  ~Component() override = default;

  // Components start on zeroed memory, so that bytes no member writes (padding, unused string
  // buffers) never hold stale addresses that the copy check would mistake for pointers.
  static void* operator new(std::size_t size) {
    void* memory = ::operator new(size);
    std::memset(memory, 0, size);
    return memory;
  }
  static void operator delete(void* memory) noexcept { ::operator delete(memory); }

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // Runs `routine` on the engine's routine runner, owned by this component: its first part runs now,
  // then it is advanced after the updates of every frame. It stops when the object is deactivated or
  // destroyed.
  void StartCoroutine(Routine routine);
  void StopAllCoroutines();

  // A copy of this component with its authored settings (used when copying objects).
  virtual std::unique_ptr<Component> Clone() const = 0;
  // The size of the complete component in bytes (0 when unknown); used to check copies.
  virtual std::size_t footprint() const { return 0; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // registered for callbacks (active in hierarchy and enabled)
  bool destroying_ = false;
  long sceneSlot_ = -1;
};

// Supplies Clone() by copy construction: `class Gun : public ComponentBase<Gun> { ... };`
template <class Derived, class Base = Component>
class ComponentBase : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
  std::size_t footprint() const override { return sizeof(Derived); }
};

}  // namespace engine
