/*
 * Owns the scene's objects in one list and tracks the components that receive callbacks in
 * another. Objects arrive empty or as copies of a template tree, whose references are re-linked
 * before the copy is activated. Update phases walk the live components, and the closing flush
 * works off queued destruction, sending each queued object to its pool, to the retired list or
 * straight to deletion. Components removed during a phase leave a null entry that is closed up
 * only afterwards, because callbacks may change the list while it is walked.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/template_copy.h"

namespace engine {

Scene::Scene(Engine& engine) : engine_(engine) {
  live_.reserve(1024);
  pendingStart_.reserve(256);
  // Both lists of a pair get room because FlushDestroyed swaps them, so either storage may end up
  // taking new requests.
  for (auto* list : {&pendingDestroyObjects_, &flushingObjects_}) list->reserve(256);
  for (auto* list : {&pendingDestroyComponents_, &flushingComponents_}) list->reserve(64);
  retired_.reserve(1024);
}

Scene::~Scene() { Clear(); }

void Scene::Clear() {
  tearingDown_ = true;
  FreeRetired(retired_.size());
  // Takes the last object's root each time, so that trees go down parent-first in disabling and
  // child-first in deletion. The list is read afresh on every turn because one tree removes many
  // entries and callbacks may add more.
  while (!objects_.empty()) {
    GameObject* root = objects_.back()->transform()->root()->gameObject();
    root->destroying_ = true;
    DestroyTreeNow(root);
  }
  pendingDestroyObjects_.clear();
  pendingDestroyComponents_.clear();
  tearingDown_ = false;
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
  auto obj = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
  GameObject* raw = obj.get();
  // The slot is the object's index in objects_, which lets Unlist find it without a search.
  raw->sceneSlot_ = static_cast<long>(objects_.size());
  objects_.push_back(std::move(obj));
  if (parent) {
    raw->transform_->parent_ = parent;
    parent->children_.push_back(raw->transform_);
    raw->transform_->MarkDirty();
  }
  return raw;
}

// Copies one object and recurses into its children, recording every original with its copy.
// References still point into the original until CopyTemplate calls Relink.
GameObject* Scene::CloneTree(const GameObject& src, Transform* parent, TemplateCopy& copying) {
  GameObject* dst = CreateGameObject(src.name(), nullptr);
  dst->tag_ = src.tag_;
  dst->layer_ = src.layer_;
  dst->activeSelf_ = src.activeSelf_;
  Transform* dt = dst->transform_;
  const Transform* st = src.transform_;
  dt->localPosition_ = st->localPosition_;
  dt->localRotation_ = st->localRotation_;
  dt->localScale_ = st->localScale_;
  if (parent) {
    dt->parent_ = parent;
    parent->children_.push_back(dt);
  }
  dt->MarkDirty();
  copying.Pair(src, *dst);
  copying.Pair(*st, *dt);
  for (const auto& c : src.components_) {
    // The new object already has its own transform, filled in above, so cloning the original's
    // would give it a second one.
    if (c.get() == st || c->destroying_) continue;
    auto copy = c->Clone();
    copying.Pair(*c, *copy);
    copying.AddCopiedComponent(*copy);
    dst->Attach(std::move(copy), false);
  }
  for (Transform* child : st->children_)
    if (!child->gameObject()->destroying_) CloneTree(*child->gameObject(), dt, copying);
  return dst;
}

GameObject* Scene::CopyTemplate(const GameObject& original, Transform* parent) {
  TemplateCopy copying(original);
  GameObject* copy = CloneTree(original, parent, copying);
  // Relinking waits for the whole tree, since a component may refer to a child that is cloned
  // after it.
  copying.Relink();
#ifdef TIDEFIRE_DEBUG_BUILD
  // A plain pointer into the template cannot follow the copy; development builds refuse it.
  for (const auto& p : copying.CheckPlainPointers()) {
    Log::Error(std::string("copy of \"") + original.name() + "\": " + p.component + " holds a plain pointer into its template at byte " +
               std::to_string(p.offset) + "; hold it as a Ref");
    std::abort();
  }
#endif
  copy->set_name(original.name() + "(Clone)");
  return copy;
}

// The copy takes over the original's own active flag, so copying an inactive template, or copying
// under an inactive parent, gives an object that stays asleep until it is activated.
GameObject* Scene::Instantiate(const GameObject& original, Transform* parent) {
  GameObject* copy = CopyTemplate(original, parent);
  if (copy->activeInHierarchy()) copy->PropagateActivation(true);
  return copy;
}

GameObject* Scene::Instantiate(const GameObject& original, Vector3 position, const Quaternion& rotation,
                               Transform* parent) {
  GameObject* copy = CopyTemplate(original, parent);
  // The pose is set before activation, so callbacks run by the activation already see the final
  // position.
  copy->transform_->SetPositionAndRotation(position, rotation);
  if (copy->activeInHierarchy()) copy->PropagateActivation(true);
  return copy;
}

GameObject* Scene::InstantiateHidden(const GameObject& original, Transform* parent) {
  GameObject* copy = CopyTemplate(original, parent);
  copy->activeSelf_ = false;
  return copy;
}

// Only queues the object, but marks the whole subtree at once: from here on the Find methods skip
// it, CloneTree leaves out its marked children, and a second Destroy does nothing.
void Scene::Destroy(GameObject* object) {
  if (!object || object->destroying_) return;
  pendingDestroyObjects_.emplace_back(object);
  MarkSubtreeDestroying(object, true);
}

void Scene::DestroyOverFrames(GameObject* object) {
  if (!object || object->destroying_) return;
  Destroy(object);
  // Set on the root alone, which is where FlushDestroyed reads it. An object already queued by
  // Destroy returned above and keeps its ordinary deletion.
  object->freedOverFrames_ = true;
}

void Scene::MarkSubtreeDestroying(GameObject* object, bool destroying) {
  object->destroying_ = destroying;
  for (Transform* c : object->transform_->children_) MarkSubtreeDestroying(c->gameObject(), destroying);
}

void Scene::Reclaim(GameObject* object) {
  // The marks must be gone before the copy is reused; with them left on, Destroy would ignore it
  // and the Find methods would pass over it.
  MarkSubtreeDestroying(object, false);
  object->ReturnToPool();
}

void Scene::Destroy(Component* component) {
  if (!component || component->destroying_) return;
  if (dynamic_cast<Transform*>(component)) {
    Log::Error("Destroying the transform component is not allowed");
    return;
  }
  pendingDestroyComponents_.emplace_back(component);
}

void Scene::DestroyImmediate(GameObject* object) {
  if (!object) return;
  object->destroying_ = true;
  DestroyTreeNow(object);
}

void Scene::TakeDown(GameObject* object) {
  // A pooled copy gets here when it is destroyed for real, for example along with its parent or by
  // Clear, so the pool must drop its record of it.
  if (Recycler* pool = object->recycler_) {
    object->recycler_ = nullptr;
    pool->Forget(*object);
  }
  for (size_t i = 0; i < object->components_.size(); ++i) {
    Component& c = *object->components_[i];
    engine_.routines().StopAll(c);
    object->DisableComponent(c);
  }
}

// Components that never woke get no OnDestroy. An exception is logged and the loop goes on, so one
// failing component does not keep the others from their callback.
void Scene::RunOnDestroy(GameObject* object) {
  for (auto& c : object->components_) {
    c->destroying_ = true;
    if (c->awoken_ && c.get() != object->transform_) {
      try {
        c->OnDestroy();
      } catch (const std::exception& e) {
        Log::Exception(e);
      }
    }
  }
}

std::unique_ptr<GameObject> Scene::Unlist(GameObject* object) {
  const long slot = object->sceneSlot_;
  if (slot < 0 || static_cast<size_t>(slot) >= objects_.size() || objects_[static_cast<size_t>(slot)].get() != object)
    return nullptr;
  // Swap-remove keeps object storage compact.
  auto& last = objects_.back();
  // With [A, B, C], unlisting A gives C slot 0, swaps to [C, B, A] and pops A. The cost does not
  // grow with the list, but the order of objects changes.
  if (last.get() != object) {
    last->sceneSlot_ = slot;
    std::swap(objects_[static_cast<size_t>(slot)], last);
  }
  object->sceneSlot_ = -1;
  std::unique_ptr<GameObject> owned = std::move(objects_.back());
  objects_.pop_back();
  return owned;
}

void Scene::DestroyTreeNow(GameObject* object) {
  // Disable this object's components, destroy children before parents.
  TakeDown(object);
  // The loop ends because each child detaches itself from this list before it is deleted.
  while (!object->transform_->children_.empty()) {
    Transform* child = object->transform_->children_.back();
    child->gameObject()->destroying_ = true;
    DestroyTreeNow(child->gameObject());
  }
  RunOnDestroy(object);
  object->transform_->DetachFromParent();
  Unlist(object);  // deletes the object and its components
}

void Scene::RetireTreeNow(GameObject* object) {
  // The steps of DestroyTreeNow in the same order, keeping the objects instead of deleting them
  // (so the live objects keep the order they would have).
  TakeDown(object);
  const std::vector<Transform*>& children = object->transform_->children_;
  // Retired children stay linked to their parent, so this counts down instead of waiting for an
  // empty list. Last to first is the order DestroyTreeNow uses.
  for (size_t k = children.size(); k-- > 0;) {
    if (k >= children.size()) continue;  // a callback took children away
    GameObject* child = children[k]->gameObject();
    child->destroying_ = true;
    RetireTreeNow(child);
  }
  RunOnDestroy(object);
  for (auto& c : object->components_) c->MarkDead();
  object->MarkDead();
  // The recursion has already stored the children, so they stand before their parent in retired_
  // and are freed first.
  if (std::unique_ptr<GameObject> owned = Unlist(object)) retired_.push_back(std::move(owned));
}

// Moves a cursor instead of erasing from the front. With 150 retired objects and 64 per flush, the
// cursor goes 64, 128, 150, and only then is the list emptied and the cursor reset.
void Scene::FreeRetired(size_t count) {
  for (; count > 0 && retiredFreed_ < retired_.size(); --count) {
    std::unique_ptr<GameObject>& object = retired_[retiredFreed_++];
    if (!object) continue;
    object->transform_->DetachFromParent();  // children go first: the parent is still there
    object.reset();
  }
  if (retiredFreed_ == retired_.size()) {
    retired_.clear();  // keeps its storage
    retiredFreed_ = 0;
  }
}

// Returns the first match in storage order, which Unlist changes, so with several matches the
// result may differ after a destruction.
GameObject* Scene::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (o && !o->destroying_ && o->activeInHierarchy() && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_)
    if (o && !o->destroying_ && o->activeInHierarchy() && o->tag_ == tag) out.push_back(o.get());
  return out;
}

GameObject* Scene::Find(std::string_view name) const {
  for (const auto& o : objects_)
    if (o && !o->destroying_ && o->activeInHierarchy() && o->name() == name) return o.get();
  return nullptr;
}

std::vector<GameObject*> Scene::rootObjects() const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_)
    if (o && !o->transform()->parent()) out.push_back(o.get());
  return out;
}

size_t Scene::objectCount() const { return objects_.size(); }

void Scene::Register(Component& c) {
  c.sceneSlot_ = static_cast<long>(live_.size());
  live_.push_back(&c);
  // A component enabled again after it has started is not queued, so Start runs once in its life.
  if (!c.started_) pendingStart_.emplace_back(&c);
}

void Scene::Unregister(Component& c) {
  if (c.sceneSlot_ >= 0 && static_cast<size_t>(c.sceneSlot_) < live_.size() &&
      live_[static_cast<size_t>(c.sceneSlot_)] == &c) {
    // Erasing here would shift entries under a running phase; the null is skipped there and
    // removed by Compact.
    live_[static_cast<size_t>(c.sceneSlot_)] = nullptr;
    liveHasHoles_ = true;
  }
  c.sceneSlot_ = -1;
}

// Closes the gaps in place, keeping the callback order and renumbering the slots: [A, null, C]
// becomes [A, C] with C at slot 1.
void Scene::Compact() {
  if (!liveHasHoles_) return;
  size_t k = 0;
  for (size_t i = 0; i < live_.size(); ++i)
    if (live_[i]) {
      live_[i]->sceneSlot_ = static_cast<long>(k);
      live_[k++] = live_[i];
    }
  live_.resize(k);
  liveHasHoles_ = false;
}

void Scene::RunStarts() {
  // Starts may enable further components; those start in this pass too.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i].get();
    // A component disabled before its turn is dropped here and queued again by Register when it is
    // enabled. One queued twice is stopped by started_.
    if (!c || c->started_ || !c->live_) continue;
    // Set before the call, so a Start that throws counts as done and is not tried again.
    c->started_ = true;
    try {
      c->Start();
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  }
  pendingStart_.clear();
}

template <class F>
static void RunPhase(std::vector<Component*>& live, F&& call) {
  const size_t n = live.size();  // components enabled during the phase wait for the next frame
  // Walks by index because a callback that enables a component appends to the list and may move
  // its storage.
  for (size_t i = 0; i < n; ++i) {
    Component* c = live[i];
    if (!c || !c->started()) continue;  // not started yet: it starts before the next phase
    try {
      call(*c);
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  }
}

void Scene::RunFixedUpdate() {
  RunStarts();
  RunPhase(live_, [](Component& c) { c.FixedUpdate(); });
  Compact();
}

void Scene::RunUpdate() {
  RunStarts();
  RunPhase(live_, [](Component& c) { c.Update(); });
  Compact();
}

// No starts run here, so a component enabled during Update is in the list but is passed over until
// the next RunStarts.
void Scene::RunLateUpdate() {
  RunPhase(live_, [](Component& c) { c.LateUpdate(); });
  Compact();
}

void Scene::FlushDestroyed() {
  // Trees retired in earlier frames first: the frame that retires a tree pays for no freeing.
  FreeRetired(kFreedPerFrame);
  // Destruction may request more destruction; keep going until nothing is pending.
  while (!pendingDestroyComponents_.empty() || !pendingDestroyObjects_.empty()) {
    // Swapped with kept buffers, so that a steady frame reuses their storage.
    auto& comps = flushingComponents_;
    // Requests made by callbacks go to the pending list, not the one being walked, and the outer
    // loop picks them up in the same flush.
    comps.swap(pendingDestroyComponents_);
    for (auto& ref : comps) {
      Component* c = ref.get();
      // Queuing a component sets no mark on it, so it may be listed twice or its object may
      // already be gone; such entries are skipped.
      if (!c || c->destroying_) continue;
      GameObject* o = c->gameObject();
      engine_.routines().StopAll(*c);
      o->DisableComponent(*c);
      c->destroying_ = true;
      if (c->awoken_) {
        try {
          c->OnDestroy();
        } catch (const std::exception& e) {
          Log::Exception(e);
        }
      }
      auto& v = o->components_;
      v.erase(std::remove_if(v.begin(), v.end(), [c](const auto& p) { return p.get() == c; }), v.end());
    }
    comps.clear();
    auto& objs = flushingObjects_;
    objs.swap(pendingDestroyObjects_);
    for (auto& ref : objs)
      if (GameObject* o = ref.get()) {
        // The pool is asked first, so a pooled copy is reclaimed even when DestroyOverFrames
        // queued it.
        if (o->recycler_) {
          Reclaim(o);
        } else if (o->freedOverFrames_) {
          RetireTreeNow(o);
          // The object is still valid here because retired_ now owns it. Only the root detaches;
          // its descendants do so in FreeRetired.
          o->transform_->DetachFromParent();  // the parent lets go now, as with Destroy
        } else {
          DestroyTreeNow(o);
        }
      }
    objs.clear();
  }
  Compact();
}

}  // namespace engine
