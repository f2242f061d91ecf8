// A frame of screen UI in steady state allocates nothing: layout, drawing, hit tests and events
// with a finger held and moving over the controls.
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/render/camera.h"
#include "engine/ui/ui_demo.h"
#include "game/input/input_manager.h"
#include "tests/ui/ui_fixture.h"

#include "tests/common/allocation_counter.h"

namespace ui_test {
namespace {

class SteadyState : public UiFixture {};

TEST_F(SteadyState, UiFramesDoNotAllocate) {
  engine::BuildUiDemo(e());
  engine::GameObject* camObject = scene().CreateGameObject("Main Camera");
  auto* camera = camObject->AddComponent<engine::Camera>();
  auto* manager = scene().CreateGameObject("InputManager")->AddComponent<InputManager>();
  manager->Initialize(camera);

  // Two fingers: one held on the button, one dragging across the world.
  Touch(0, {540, 360}, engine::TouchPhase::Began);
  Touch(1, {300, 900}, engine::TouchPhase::Began);
  Frame();
  for (int i = 0; i < 10; ++i) {
    Touch(0, {540.0f + static_cast<float>(i % 2), 360}, engine::TouchPhase::Moved);
    Touch(1, {300.0f + static_cast<float>(i * 20), 900}, engine::TouchPhase::Moved);
    Frame();
  }
  ASSERT_TRUE(manager->drag());
  ASSERT_GT(drawList().quads().size(), 10u);

  // The counter sees allocations at all.
  static std::vector<int>* volatile sink = nullptr;
  g_allocations = 0;
  g_counting = true;
  sink = new std::vector<int>(10);
  g_counting = false;
  ASSERT_GE(g_allocations.load(), 1);
  delete sink;

  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 20; ++i) {
    Touch(0, {540.0f + static_cast<float>(i % 2), 360}, engine::TouchPhase::Moved);
    Touch(1, {500.0f - static_cast<float>(i * 10), 900}, engine::TouchPhase::Moved);
    Frame();
    manager->UpdateEvent();
    manager->ManualLateUpdate();
  }
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
}

}  // namespace
}  // namespace ui_test
