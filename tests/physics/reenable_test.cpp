// A body switched off and on again while another body took its old place in the world.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

TEST(BodyRelinking, ReenabledBodyNeverTakesAnotherBodysSlot) {
  engine::Engine eng;
  auto world = std::make_shared<engine::PhysicsWorld>();
  eng.Provide(world);
  auto makeBall = [&](const char* name, float x) {
    engine::GameObject* go = eng.scene().CreateGameObject(name);
    go->transform()->set_position({x, 10, 0});
    go->AddComponent<engine::SphereCollider>();
    go->AddComponent<engine::Rigidbody>();
    return go;
  };
  engine::GameObject* a = makeBall("a", 0);
  world->Simulate(0.02f);
  a->SetActive(false);
  engine::GameObject* b = makeBall("b", 5);  // reuses the slot a left
  a->SetActive(true);
  a->SetActive(false);  // must release a's own slot, not b's
  for (int i = 0; i < 50; ++i) world->Simulate(0.02f);
  EXPECT_LT(b->transform()->position().y, 9.0f) << "b is still simulated";
  a->SetActive(true);
  for (int i = 0; i < 50; ++i) world->Simulate(0.02f);
  EXPECT_LT(a->transform()->position().y, 9.0f) << "a simulates again after coming back";
}

}  // namespace
