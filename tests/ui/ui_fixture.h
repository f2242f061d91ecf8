#pragma once
// A headless engine with the screen UI, a 1080 × 1920 screen (canvas scale 1, so canvas units are
// pixels) and helpers to build elements and feed touches.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/platform/input_state.h"
#include "engine/render/screen.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace ui_test {

// Runs a callback in its Update, to look at one-frame state inside the frame that set it.
class Probe : public engine::ComponentBase<Probe> {
 public:
  std::function<void()> onUpdate;
  void Update() override {
    if (onUpdate) onUpdate();
  }
};

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    engine::EngineOptions o;
    o.seeded = true;
    engine_ = std::make_unique<engine::Engine>(o);
    input_ = &engine::InputState::Install(*engine_);
    engine::Screen::Of(*engine_).SetWindowSize(1080, 1920);
    ui_ = &engine::UiSystem::Install(*engine_);
  }

  engine::Engine& e() { return *engine_; }
  engine::Scene& scene() { return engine_->scene(); }
  engine::InputState& input() { return *input_; }
  engine::EventSystem& events() { return engine::EventSystem::Of(*engine_); }
  const engine::UiDrawList& drawList() { return *engine_->Get<engine::UiDrawList>(); }

  void Frame() { engine_->Frame(1.0f / 60.0f); }

  engine::GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0, bool raycaster = true) {
    engine::GameObject* go = scene().CreateGameObject(name);
    auto* c = go->AddComponent<engine::Canvas>();
    c->set_sortingOrder(sortingOrder);
    go->AddComponent<engine::CanvasScaler>();
    if (raycaster) go->AddComponent<engine::GraphicRaycaster>();
    return go;
  }

  // An image with centre anchors and pivot, `size` at `pos` from the parent's centre.
  engine::Image* MakeImage(engine::GameObject* parent, const std::string& name, engine::Vector2 pos,
                           engine::Vector2 size) {
    engine::GameObject* go = scene().CreateGameObject(name, parent->transform());
    auto* img = go->AddComponent<engine::Image>();
    auto* rt = go->GetComponent<engine::RectTransform>();
    rt->set_sizeDelta(size);
    rt->set_anchoredPosition(pos);
    return img;
  }

  void Touch(int id, engine::Vector2 p, engine::TouchPhase phase) { input().InjectTouch(id, p, phase); }
  // Press now, one frame; release, one frame.
  void Tap(engine::Vector2 p) {
    Touch(0, p, engine::TouchPhase::Began);
    Frame();
    Touch(0, p, engine::TouchPhase::Ended);
    Frame();
  }

  std::unique_ptr<engine::Engine> engine_;
  engine::InputState* input_ = nullptr;
  engine::UiSystem* ui_ = nullptr;
};

// Two rectangles agree to a hundredth of a unit on every side.
inline void ExpectRect(const engine::Rect& got, const engine::Rect& want) {
  EXPECT_NEAR(got.x, want.x, 0.01f);
  EXPECT_NEAR(got.y, want.y, 0.01f);
  EXPECT_NEAR(got.width, want.width, 0.01f);
  EXPECT_NEAR(got.height, want.height, 0.01f);
}

}  // namespace ui_test
