/*
 * Keeps copies of a template for reuse. Setup binds the pool, Warm and Get create copies through
 * MakeCopy, and Recycle puts a returned copy back in waiting_. Every waiting copy is also in
 * copies_, which is what makes handedOut a plain subtraction.
 */
#include "engine/core/object_pool.h"

#include <algorithm>

#include "engine/core/scene.h"

namespace engine {

ObjectPool::~ObjectPool() { LetGo(); }

void ObjectPool::LetGo() {
  // The copies can outlive the pool, so their pointer back to it must be cleared.
  for (GameObject* copy : copies_) copy->set_recycler(nullptr);
  copies_.clear();
  waiting_.clear();
}

void ObjectPool::Setup(Scene& scene, GameObject* tmpl, Transform* parent) {
  if (scene_ == &scene && tmpl && tmpl_.get() == tmpl && parent_.get() == parent) return;
  LetGo();
  scene_ = &scene;
  tmpl_ = tmpl;
  parent_ = parent;
}

GameObject* ObjectPool::MakeCopy() {
  GameObject* copy = scene_->InstantiateHidden(*tmpl_, parent_.get());
  copy->set_recycler(this);
  copies_.push_back(copy);
  return copy;
}

void ObjectPool::Warm(std::size_t count) {
  if (!scene_ || !tmpl_) return;
  if (copies_.capacity() < copies_.size() + count) copies_.reserve(copies_.size() + count);
  // Room for every copy to wait at once, so Recycle need not allocate. `count` is a total: with 2
  // waiting, Warm(4) makes 2 more.
  if (waiting_.capacity() < copies_.capacity()) waiting_.reserve(copies_.capacity());
  while (waiting_.size() < count) waiting_.push_back(MakeCopy());
}

GameObject* ObjectPool::Get(Vector3 position, const Quaternion& rotation) {
  const GameObject* tmpl = tmpl_.get();
  if (!scene_ || !tmpl) return nullptr;
  GameObject* copy = nullptr;
  if (!waiting_.empty()) {
    copy = waiting_.back();
    waiting_.pop_back();
  } else {
    copy = MakeCopy();
    if (waiting_.capacity() < copies_.size()) waiting_.reserve(copies_.capacity());
  }
  // Last among its siblings, where a fresh copy would be: whatever walks the parent's children (and
  // destroys or adds bodies in that order) meets it in the same place.
  copy->transform()->SetAsLastSibling();
  copy->set_layer(tmpl->layer());
  copy->transform()->set_localScale(tmpl->transform()->localScale());
  copy->transform()->SetPositionAndRotation(position, rotation);
  // Activation comes last, so callbacks see the final placement.
  if (tmpl->activeSelf()) copy->SetActive(true);
  return copy;
}

void ObjectPool::Recycle(GameObject& object) {
  // A copy listed twice would be handed to two callers.
  if (std::find(waiting_.begin(), waiting_.end(), &object) == waiting_.end()) waiting_.push_back(&object);
}

void ObjectPool::Forget(GameObject& object) {
  std::erase(copies_, &object);
  std::erase(waiting_, &object);
}

}  // namespace engine
