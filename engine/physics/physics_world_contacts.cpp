// Contacts: the touching collider pairs of a step and their points, read from Bullet's manifolds.

#include <algorithm>
#include <cstdint>

#include "engine/physics/colliders.h"
#include "engine/physics/physics_internal.h"

namespace engine {

namespace {

// Manifold points closer than this count as touching.
constexpr btScalar kTouchDistance = btScalar(0.01);

// Whether a Bullet object is a dynamic body that is awake.
bool AwakeDynamic(const btCollisionObject* o) { return !o->isStaticOrKinematicObject() && o->isActive(); }

}  // namespace

int PhysicsWorld::Impl::SingleColliderSlotOf(const btCollisionObject* o) const {
  // Kept current by every build; read only right after a step, when nothing is pending.
  const int slot = o->getUserIndex3();
  if (slot < 0 || slot >= static_cast<int>(colliders.size()) || !colliders[static_cast<size_t>(slot)].collider) return -1;
  return slot;
}

void PhysicsWorld::Impl::CollectTouches() {
  scratch.clear();
  touchPoints.clear();
  const int manifolds = dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const bool asleep = !AwakeDynamic(o0) && !AwakeDynamic(o1);
    // Plain shapes on both sides: one pair for the whole manifold.
    const int single0 = SingleColliderSlotOf(o0), single1 = SingleColliderSlotOf(o1);
    const bool plain = single0 >= 0 && single1 >= 0;
    std::uint64_t lastKey = 0;
    bool swap = false;
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() > kTouchDistance) continue;
      std::uint64_t key = lastKey;
      if (!plain || scratch.empty() || lastKey == 0) {
        const int s0 = plain ? single0 : ColliderSlotOf(o0, pt.m_index0);
        const int s1 = plain ? single1 : ColliderSlotOf(o1, pt.m_index1);
        if (s0 < 0 || s1 < 0 || s0 == s1) continue;
        const ColliderRecord& c0 = colliders[static_cast<size_t>(s0)];
        const ColliderRecord& c1 = colliders[static_cast<size_t>(s1)];
        const ColliderId id0 = MakeId(s0, c0.generation), id1 = MakeId(s1, c1.generation);
        const bool swapped = id1.value < id0.value;
        const ColliderId a = swapped ? id1 : id0, b = swapped ? id0 : id1;
        key = (static_cast<std::uint64_t>(a.value) << 32) | b.value;
        if (key != lastKey) {
          lastKey = key;
          swap = swapped;
          scratch.emplace_back();
          TouchPair& pair = scratch.back();
          pair.key = key;
          pair.a = a;
          pair.b = b;
          pair.trigger = c0.trigger || c1.trigger;
          pair.asleep = asleep;
          pair.first = static_cast<std::uint32_t>(touchPoints.size());
          if (!asleep) {
            const btVector3 at = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5);
            auto velocityAt = [&](const ColliderRecord& c) {
              if (c.body < 0) return btVector3(0, 0, 0);
              const BodyRecord& r = bodies[static_cast<size_t>(c.body)];
              return r.lastVelocity + r.lastAngularVelocity.cross(at - r.lastCenter);
            };
            pair.velocityA = velocityAt(swapped ? c1 : c0);
            pair.velocityB = velocityAt(swapped ? c0 : c1);
          }
        }
      }
      TouchPair& pair = scratch.back();
      if (pair.asleep) {
        if (plain) break;  // only its existence matters while it sleeps
        continue;
      }
      if (pair.count >= Collision::kMaxContacts) continue;
      ++pair.count;
      TouchPoint& tp = touchPoints.emplace_back();
      // Bullet's normal points from body 1 to body 0; ours from b to a.
      tp.normal = swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
      tp.point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5);
      tp.separation = pt.getDistance();
    }
  }
  // Sort by key; several manifolds (compound children) may feed one pair: merge them.
  // Manifolds keep their order from step to step, so the last sorting usually still holds.
  bool same = lastKeys.size() == scratch.size();
  for (size_t i = 0; same && i < scratch.size(); ++i) same = lastKeys[i] == scratch[i].key;
  if (!same) {
    lastKeys.resize(scratch.size());
    order.resize(scratch.size());
    for (size_t i = 0; i < scratch.size(); ++i) {
      lastKeys[i] = scratch[i].key;
      order[i] = {scratch[i].key, static_cast<std::uint32_t>(i)};
    }
    std::sort(order.begin(), order.end());
  }
  touching.clear();
  for (const auto& entry : order) {
    const TouchPair& pair = scratch[entry.second];
    if (!touching.empty() && touching.back().key == pair.key) {
      TouchPair& into = touching.back();
      into.asleep = into.asleep && pair.asleep;
      // Gather both runs of points into one at the end of the list.
      const int room = std::min(pair.count, Collision::kMaxContacts - into.count);
      if (room > 0) {
        const std::uint32_t start = static_cast<std::uint32_t>(touchPoints.size());
        for (int k = 0; k < into.count; ++k) touchPoints.push_back(touchPoints[into.first + static_cast<std::uint32_t>(k)]);
        for (int k = 0; k < room; ++k) touchPoints.push_back(touchPoints[pair.first + static_cast<std::uint32_t>(k)]);
        into.first = start;
        into.count += room;
      }
      continue;
    }
    touching.push_back(pair);
  }
}

}  // namespace engine
