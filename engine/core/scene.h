#pragma once
// The set of live scene objects, their per-frame callbacks and end-of-frame destruction.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

class Engine;

class Scene {
 public:
  explicit Scene(Engine& engine);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return engine_; }

  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
  // Copies `original` and all its children with every component, under `parent`. References that
  // pointed inside the original point inside the copy. The copy's root is named "<name>(Clone)".
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject* Instantiate(const GameObject& original, Vector3 position, const Quaternion& rotation,
                          Transform* parent = nullptr);
  // A hidden copy that is not brought to life: no Awake or OnEnable runs (so it adds nothing to the
  // worlds) until it is activated.
  GameObject* InstantiateHidden(const GameObject& original, Transform* parent = nullptr);
  template <class T>
  T* Instantiate(const T& originalComponent, Transform* parent = nullptr) {
    GameObject* copy = Instantiate(*originalComponent.gameObject(), parent);
    return copy->GetComponent<T>();
  }

  // Destroys an object with its children, or one component, at the end of the frame. A copy that
  // belongs to a pool (GameObject::recycler) is returned to it at that point instead.
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  // Destroys an object with its children as Destroy does, except that their memory is given back
  // over the frames that follow. At the end of this frame the tree goes exactly as with Destroy:
  // OnDisable and OnDestroy run in the same order, every reference made before reads as absent,
  // the parent no longer lists it and it no longer counts among the scene's objects. Only the
  // deletion waits: at most kFreedPerFrame objects at the end of each later frame.
  void DestroyOverFrames(GameObject* object);
  static constexpr size_t kFreedPerFrame = 64;
  // Objects out of play whose memory is still to be given back.
  size_t objectsAwaitingFree() const { return retired_.size() - retiredFreed_; }
  // Destroys at once; for tests and tear-down, never inside a callback of the object itself.
  void DestroyImmediate(GameObject* object);

  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  GameObject* Find(std::string_view name) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (const auto& o : objects_)
      if (o && !o->destroying_ && (includeInactive || o->activeInHierarchy()))
        if (auto* c = o->GetComponent<T>()) return c;
    return nullptr;
  }
  std::vector<GameObject*> rootObjects() const;
  // Destroys every object now (OnDisable and OnDestroy run while the engine is still whole).
  void Clear();
  size_t objectCount() const;

  // Frame phases, called by Engine in this order.
  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  void FlushDestroyed();

 private:
  friend class GameObject;
  void Register(Component& c);
  void Unregister(Component& c);
  void Compact();
  void DestroyTreeNow(GameObject* object);
  // DestroyTreeNow without the deletion: the objects are kept for FreeRetired.
  void RetireTreeNow(GameObject* object);
  // The steps both share: out of its pool with its routines stopped and its components disabled;
  // OnDestroy of the components that woke; out of the scene's list, handing back its ownership
  // (null when it was not listed).
  void TakeDown(GameObject* object);
  void RunOnDestroy(GameObject* object);
  std::unique_ptr<GameObject> Unlist(GameObject* object);
  // Gives back the memory of up to `count` retired objects, oldest first.
  void FreeRetired(size_t count);
  void MarkSubtreeDestroying(GameObject* object, bool destroying);
  // The end-of-frame destruction of a pooled copy: it goes back to its pool.
  void Reclaim(GameObject* object);
  // Copies the tree and re-links its references; the copy is not yet brought to life.
  GameObject* CopyTemplate(const GameObject& original, Transform* parent);
  GameObject* CloneTree(const GameObject& src, Transform* parent, class TemplateCopy& copying);

  Engine& engine_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> live_;   // components receiving callbacks; nullptr = removed
  std::vector<Ref<Component>> pendingStart_;
  std::vector<Ref<GameObject>> pendingDestroyObjects_;
  std::vector<Ref<Component>> pendingDestroyComponents_;
  std::vector<Ref<GameObject>> flushingObjects_;      // the lists being flushed (kept storage)
  std::vector<Ref<Component>> flushingComponents_;
  // Out of play, in the order DestroyTreeNow would have deleted them (children before parents);
  // the first retiredFreed_ are already freed.
  std::vector<std::unique_ptr<GameObject>> retired_;
  size_t retiredFreed_ = 0;
  bool liveHasHoles_ = false;
  bool tearingDown_ = false;
};

}  // namespace engine
