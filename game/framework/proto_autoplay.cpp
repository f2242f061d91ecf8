/*
 * Taps by injecting a touch spread over two updates: Press begins it, and the next Update ends it
 * before looking at the level again. Taps are made only in Game on a level without a result, by a
 * rule chosen from the level's concrete type. On a level picked for missing, the rule waits for a
 * bad moment or taps too slowly.
 */
#include "game/framework/proto_autoplay.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/platform/input_state.h"
#include "engine/render/screen.h"
#include "game/framework/manager.h"
#include "game/framework/proto_levels.h"

namespace proto {

void ProtoAutoplay::Press() {
  auto* input = engine().Get<engine::InputState>();
  if (!input) return;
  const engine::Screen& screen = engine::Screen::Of(engine());
  input->InjectTouch(0, {static_cast<float>(screen.width()) * 0.5f, static_cast<float>(screen.height()) * 0.4f},
                     engine::TouchPhase::Began);
  held_ = true;
}

void ProtoAutoplay::Update() {
  sinceTap_ += engine().time().deltaTime();
  auto* input = engine().Get<engine::InputState>();
  if (held_ && input) {
    const engine::Screen& screen = engine::Screen::Of(engine());
    // Released at the point where Press began, so the touch does not move.
    input->InjectTouch(0, {static_cast<float>(screen.width()) * 0.5f, static_cast<float>(screen.height()) * 0.4f},
                       engine::TouchPhase::Ended);
    held_ = false;
    return;
  }
  Corvalen::Draftwell::Manager* m = manager.get();
  if (!m || m->state != Corvalen::Draftwell::Manager::State::Game) return;
  auto* level = dynamic_cast<ProtoLevel*>(m->currentLevel());
  if (!level || level->result() != 0) return;
  // Counts each level once, when it is first seen in play.
  if (level != level_.get()) {
    level_ = level;
    ++levelsSeen_;
  }
  // With missEvery 3, the levels counted 3, 6 and 9 are missed; testing for zero first avoids
  // dividing by it.
  const bool miss = missEvery > 0 && levelsSeen_ % missEvery == 0;
  if (auto* swing = dynamic_cast<SwingStopLevel*>(level)) {
    const float a = std::fabs(swing->angle());
    // With amplitude 62 and a zone of 7, it taps within 3.5 degrees to win and beyond 49.6 to
    // miss. The halved zone leaves room for movement before the tap lands.
    if (miss ? a > swing->amplitude * 0.8f : a < swing->zoneHalfAngle * 0.5f) Press();
  } else if (auto* overlap = dynamic_cast<OverlapTapLevel*>(level)) {
    const float d = std::fabs(overlap->blockX - overlap->targetX);
    if (miss ? d > 2 * overlap->tolerance + 1 : d < overlap->tolerance * 0.5f) Press();
  } else if (dynamic_cast<TapFillLevel*>(level)) {
    // At the default 0.15 seconds a tap adds 0.125 against 0.03 drained. At 0.6 seconds the drain
    // is 0.12, so the gauge hardly rises before time runs out.
    if (sinceTap_ >= (miss ? gaugeTapInterval * 4 : gaugeTapInterval)) {
      sinceTap_ = 0;
      Press();
    }
  }
}

}  // namespace proto
