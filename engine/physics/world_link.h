#pragma once
// A physics component's runtime link to its world record. A copied component starts unlinked, and
// assigning any link leaves this one unlinked, so `link_ = {}` releases it.
namespace engine {

class PhysicsWorld;

struct WorldLink {
  PhysicsWorld* world = nullptr;
  int slot = -1;
  WorldLink() = default;
  WorldLink(const WorldLink&) {}
  WorldLink& operator=(const WorldLink&) {
    world = nullptr;
    slot = -1;
    return *this;
  }
};

}  // namespace engine
