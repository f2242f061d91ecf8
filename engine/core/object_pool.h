#pragma once
// A pool of copies of one template under one parent. Copies are made hidden and brought to life
// only when handed out; a copy goes back to the pool when it is destroyed (Scene::Destroy) or
// returned (GameObject::ReturnToPool), and from then on reads as absent through every reference
// made before. A handed-out copy starts as a fresh instance of the template would: the last child
// of its parent, with the template's layer and local scale, placed where asked, activated. Steady use allocates nothing once the pool
// holds as many copies as are out at once.
#include <cstddef>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

class ObjectPool final : public Recycler {
 public:
  ObjectPool() = default;
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;
  // Copies still alive go on as plain objects (destroyed for good when destroyed).
  ~ObjectPool();

  // Copies of `tmpl` under `parent` (a root object when null). A different template or parent
  // lets go of the copies of the old ones (they stay where they are, as plain objects).
  void Setup(Scene& scene, GameObject* tmpl, Transform* parent);
  GameObject* templateObject() const { return tmpl_.get(); }
  Transform* parent() const { return parent_.get(); }

  // Makes hidden copies until `count` are waiting. Brings none to life: no body joins a world,
  // no callback runs, no random number is drawn.
  void Warm(std::size_t count);
  // A waiting copy (else a new one) placed at `position` facing `rotation`, with the template's
  // layer and local scale, and active when the template is (an inactive template's copies are
  // activated by the caller, as fresh copies would be); nothing without a template.
  GameObject* Get(Vector3 position, const Quaternion& rotation);

  std::size_t copies() const { return copies_.size(); }
  std::size_t waiting() const { return waiting_.size(); }
  std::size_t handedOut() const { return copies_.size() - waiting_.size(); }

  void Recycle(GameObject& object) override;
  void Forget(GameObject& object) override;

 private:
  GameObject* MakeCopy();
  void LetGo();

  Scene* scene_ = nullptr;
  Ref<GameObject> tmpl_;
  Ref<Transform> parent_;
  std::vector<GameObject*> copies_;   // every live copy; each carries this pool as its recycler
  std::vector<GameObject*> waiting_;  // hidden copies ready to be handed out (the last one first)
};

}  // namespace engine
