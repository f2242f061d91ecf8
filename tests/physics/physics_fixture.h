#pragma once
// A small physics scene: an engine with a world, helpers to make boxes and spheres, and a component
// that records the notifications it hears.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/colliders.h"
#include "engine/physics/collision.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace physics_test {

using namespace engine;

inline EngineOptions SeededOptions() {
  EngineOptions o;
  o.seeded = true;
  o.seed = 1;
  return o;
}

class PhysicsScene : public ::testing::Test {
 protected:
  PhysicsScene() : engine_(SeededOptions()), world_(std::make_shared<PhysicsWorld>()) { engine_.Provide(world_); }

  Scene& scene() { return engine_.scene(); }
  PhysicsWorld& world() { return *world_; }
  void Step(int steps = 1) {
    for (int i = 0; i < steps; ++i) world_->Simulate(0.02f);
  }

  // A box; with mass > 0 it gets a dynamic Rigidbody, otherwise it is a static collider.
  GameObject* Box(std::string name, Vector3 position, Vector3 size, float mass, int layer = 0) {
    GameObject* go = scene().CreateGameObject(std::move(name));
    go->set_layer(layer);
    go->transform()->set_position(position);
    if (mass > 0) go->AddComponent<Rigidbody>()->set_mass(mass);
    go->AddComponent<BoxCollider>()->set_size(size);
    return go;
  }
  GameObject* Floor(int layer = 0) { return Box("Floor", {0, -0.5f, 0}, {40, 1, 40}, 0, layer); }

  Engine engine_;
  std::shared_ptr<PhysicsWorld> world_;
};

// Counts what it hears and can run a reaction on the first collision enter.
class Recorder : public ComponentBase<Recorder>, public CollisionListener {
 public:
  int enters = 0, stays = 0, exits = 0, triggerEnters = 0, triggerStays = 0, triggerExits = 0;
  Collider* lastOther = nullptr;
  Rigidbody* lastBody = nullptr;
  Collision lastEnter;
  std::function<void(const Collision&)> onEnter;

  void OnCollisionEnter(const Collision& c) override {
    ++enters;
    lastOther = c.collider;
    lastBody = c.rigidbody;
    lastEnter = c;
    if (onEnter) onEnter(c);
  }
  void OnCollisionStay(const Collision&) override { ++stays; }
  void OnCollisionExit(const Collision& c) override {
    ++exits;
    lastOther = c.collider;
  }
  void OnTriggerEnter(Collider& other) override {
    ++triggerEnters;
    lastOther = &other;
  }
  void OnTriggerStay(Collider&) override { ++triggerStays; }
  void OnTriggerExit(Collider& other) override {
    ++triggerExits;
    lastOther = &other;
  }
};

}  // namespace physics_test
