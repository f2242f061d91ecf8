/*
 * Ties the UI into the engine's frame: canvases register here, the Events hook processes pointer
 * input and the Render hook turns the canvases into one draw list. Install sets up the services
 * and both hooks once per engine. BuildDrawList lays the canvases out before it collects their
 * quads, so the list follows the latest changes.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/platform/input_state.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"

namespace engine {

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
  canvases_.reserve(16);
  held_.reserve(64);
}
UiSystem::~UiSystem() = default;

// Returns early when the service exists, since a second run would add the hooks twice.
UiSystem& UiSystem::Install(Engine& engine) {
  if (auto* ui = engine.Get<UiSystem>()) return *ui;
  // The input state reads its events in the Events phase; ours must come after it.
  InputState::Install(engine);
  auto ui = std::make_shared<UiSystem>(engine);
  engine.Provide(ui);
  engine.Provide(std::make_shared<EventSystem>(engine));
  if (!engine.Get<UiDrawList>()) engine.Provide(std::make_shared<UiDrawList>());
  Engine* e = &engine;
  // The hooks look the services up on every frame and do nothing when one is absent.
  engine.AddHook(FramePhase::Events, [e] {
    if (auto* es = e->Get<EventSystem>()) es->Process();
  });
  engine.AddHook(FramePhase::Render, [e] {
    auto* u = e->Get<UiSystem>();
    auto* list = e->Get<UiDrawList>();
    if (u && list) u->BuildDrawList(*list);
  });
  return *ui;
}

void UiSystem::Register(Canvas* canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}

void UiSystem::Unregister(Canvas* canvas) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), canvas), canvases_.end());
}

int UiSystem::screenWidth() const { return Screen::Of(engine_).width(); }
int UiSystem::screenHeight() const { return Screen::Of(engine_).height(); }

void UiSystem::UpdateLayout() {
  // Equal sorting orders fall back on the enable serial, and the canvas with the higher serial is
  // drawn on top.
  std::sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
    return a->enableSerial() < b->enableSerial();
  });
  const int w = screenWidth(), h = screenHeight();
  for (size_t i = 0; i < canvases_.size(); ++i) elementsPlaced_ += canvases_[i]->Layout(w, h);
}

void UiSystem::BuildDrawList(UiDrawList& list) {
  UpdateLayout();
  list.Clear();
  held_.clear();
  for (size_t i = 0; i < canvases_.size(); ++i) {
    const auto& graphics = canvases_[i]->graphics();
    for (size_t j = 0; j < graphics.size(); ++j) {
      const size_t before = list.quads().size();
      graphics[j]->Populate(list);
      // An element that added no quads needs no texture kept alive.
      if (list.quads().size() == before) continue;
      std::shared_ptr<Texture2D> t = graphics[j]->mainTexture();
      // Only neighbouring repeats are dropped: textures A, A, B, A are held as A, B, A.
      if (t && (held_.empty() || held_.back() != t)) held_.push_back(std::move(t));
    }
  }
  if (font_) font_->ApplyAtlas();
}

Font& UiSystem::defaultFont() {
  if (!font_) font_ = Font::CreateDefault();
  return *font_;
}

}  // namespace engine
