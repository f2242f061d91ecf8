// Dispatch: the enter, stay and exit notifications of a step, sent to the listeners on both sides.

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <span>
#include <typeinfo>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

enum class Phase { Enter, Stay, Exit };

// Refreshes the list of listener components on `go` when its components changed.
std::span<Component* const> Listeners(GameObject& go, ListenerCache& cache, long step) {
  // HasListeners and notify can ask about the same object many times in one dispatch, so the
  // answer is kept per dispatch number. A component that a callback adds to an object already
  // looked up is therefore noticed in the next dispatch.
  if (cache.known && cache.checkedStep == step) return {cache.listeners.data(), cache.count};
  cache.checkedStep = step;
  std::uint64_t h = 1469598103934665603ull;
  // The type goes into the signature beside the address, since a new component can be allocated
  // where a removed one was. The mixing depends on order, so reordering components also refreshes
  // the list.
  auto mix = [&h](const void* p) {
    h ^= static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
    h *= 1099511628211ull;
  };
  const auto& components = go.components();
  for (const auto& c : components) {
    mix(c.get());
    mix(&typeid(*c));
  }
  // The dynamic_cast scan runs just when the signature differs. Listeners beyond the array's
  // capacity are left out, in component order.
  if (!cache.known || cache.signature != h) {
    cache.count = 0;
    for (const auto& c : components)
      if (cache.count < cache.listeners.size() && dynamic_cast<CollisionListener*>(c.get()))
        cache.listeners[cache.count++] = c.get();
    cache.signature = h;
    cache.known = true;
  }
  return {cache.listeners.data(), cache.count};
}

}  // namespace

// Lets send skip filling a Collision nobody would receive. It looks in the same two places as
// notify: the collider's own object, then the object of its body if that is another one. A stale
// id gives false.
bool PhysicsWorld::Impl::HasListeners(ColliderId id) {
  Collider* c = ColliderAt(id);
  if (!c) return false;
  ColliderRecord& rec = colliders[static_cast<size_t>(id.slot())];
  if (!Listeners(*c->gameObject(), rec.listeners, dispatchCount).empty()) return true;
  if (rec.body < 0) return false;
  BodyRecord& body = bodies[static_cast<size_t>(rec.body)];
  return body.rigidbody->gameObject() != c->gameObject() &&
         !Listeners(*body.rigidbody->gameObject(), body.listeners, dispatchCount).empty();
}

void PhysicsWorld::Impl::Dispatch() {
  // The new number makes every listener cache due for one fresh check.
  ++dispatchCount;
  Collision collision;
  // Calls `fn` on every live listener of collider slot `slot` (its object, then its body's object)
  // while `other` is still there.
  auto notify = [&](ColliderId self, ColliderId other, auto&& fn) {
    for (int pass = 0; pass < 2; ++pass) {
      // Looked up again on the second pass, because callbacks of the first may have removed either
      // collider or changed the owning body.
      Collider* c = ColliderAt(self);
      if (!c || !ColliderAt(other)) return;
      ColliderRecord& rec = colliders[static_cast<size_t>(self.slot())];
      GameObject* go = c->gameObject();
      ListenerCache* cache = &rec.listeners;
      if (pass == 1) {
        if (rec.body < 0) return;
        BodyRecord& body = bodies[static_cast<size_t>(rec.body)];
        // Body and collider share the object, so its listeners were already told in the first
        // pass.
        if (body.rigidbody->gameObject() == go) return;
        go = body.rigidbody->gameObject();
        cache = &body.listeners;
      }
      const std::span<Component* const> list = Listeners(*go, *cache, dispatchCount);
      if (list.empty()) continue;
      // Copy: a callback may change the object's components.
      std::array<Component*, ListenerCache::kCapacity> found;
      const size_t n = list.size();
      std::copy_n(list.begin(), n, found.begin());
      // Tested before each callback together with both ids, since the previous callback may have
      // ended any of the three.
      Ref<GameObject> alive(go);
      for (size_t i = 0; i < n && alive; ++i) {
        if (!ColliderAt(self) || !ColliderAt(other)) return;
        if (found[i]->alive() && found[i]->isActiveAndEnabled()) fn(*dynamic_cast<CollisionListener*>(found[i]));
      }
    }
  };
  auto dynamicSide = [&](const Collider& c) {
    const ColliderRecord& rec = colliders[static_cast<size_t>(c.link_.slot)];
    // A collider without a body and one on a kinematic body both count as not dynamic.
    return rec.body >= 0 && !bodies[static_cast<size_t>(rec.body)].rigidbody->isKinematic();
  };
  auto send = [&](const TouchPair& pair, Phase phase) {
    // Side 0 tells a's listeners about b, side 1 tells b's about a.
    for (int side = 0; side < 2; ++side) {
      const ColliderId selfId = side == 0 ? pair.a : pair.b, otherId = side == 0 ? pair.b : pair.a;
      Collider* self = ColliderAt(selfId);
      Collider* other = ColliderAt(otherId);
      if (!self || !other) return;
      if (!HasListeners(selfId)) continue;
      if (pair.trigger) {
        notify(selfId, otherId, [&](CollisionListener& l) {
          if (phase == Phase::Enter) l.OnTriggerEnter(*other);
          else if (phase == Phase::Stay) l.OnTriggerStay(*other);
          else l.OnTriggerExit(*other);
        });
        continue;
      }
      // Two sides that cannot be pushed exchange no collision messages, such as a kinematic
      // platform against a static wall. Triggers were handled above and are exempt.
      if (!dynamicSide(*self) && !dynamicSide(*other)) return;
      collision.collider = other;
      collision.rigidbody = other->attachedRigidbody();
      const btVector3 mine = side == 0 ? pair.velocityA : pair.velocityB;
      const btVector3 theirs = side == 0 ? pair.velocityB : pair.velocityA;
      // The other's velocity as seen from this side: with 2 for a and -1 for b along x, a is given
      // -3 and b is given 3. An exit has neither velocity nor contacts.
      collision.relativeVelocity = phase == Phase::Exit ? Vector3{} : FromBt(theirs - mine);
      collision.contactCount = phase == Phase::Exit ? 0 : pair.count;
      for (int k = 0; k < collision.contactCount; ++k) {
        const TouchPoint& tp = touchPoints[pair.first + static_cast<std::uint32_t>(k)];
        ContactPoint& cp = collision.contactBuffer[static_cast<size_t>(k)];
        cp.point = FromBt(tp.point);
        cp.normal = FromBt(side == 0 ? tp.normal : -tp.normal);
        cp.separation = static_cast<float>(tp.separation);
        cp.thisCollider = self;
        cp.otherCollider = other;
      }
      notify(selfId, otherId, [&](CollisionListener& l) {
        if (phase == Phase::Enter) l.OnCollisionEnter(collision);
        else if (phase == Phase::Stay) l.OnCollisionStay(collision);
        else l.OnCollisionExit(collision);
      });
    }
  };
  // Ended touches first, then new and continuing ones, each in key order. A touch that is asleep
  // now stays a touch but sends nothing until it wakes.
  size_t i = 0, k = 0;
  // Both lists must be sorted by key, as k only moves forward. With previous 3, 5, 9 and touching
  // 5, 7, 9, all awake, this loop sends Exit for 3; the next sends Stay for 5, Enter for 7 and
  // Stay for 9.
  while (i < previous.size()) {
    while (k < touching.size() && touching[k].key < previous[i].key) ++k;
    if (k >= touching.size() || touching[k].key != previous[i].key) send(previous[i], Phase::Exit);
    ++i;
  }
  i = 0;
  for (size_t t = 0; t < touching.size(); ++t) {
    const std::uint64_t key = touching[t].key;
    while (i < previous.size() && previous[i].key < key) ++i;
    const bool was = i < previous.size() && previous[i].key == key;
    // A new touch is announced even when it is already asleep; just Stay is held back.
    if (!was)
      send(touching[t], Phase::Enter);
    else if (!touching[t].asleep)
      send(touching[t], Phase::Stay);
  }
  // This step's touches become the ones the next dispatch compares against.
  std::swap(previous, touching);
}

}  // namespace engine
