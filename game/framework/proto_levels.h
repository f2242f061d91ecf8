#pragma once
// The three one-touch levels of the prototype scene. Each is won or lost by the player's taps while
// the manager is in Game; taps before the slide-in has finished or after the result are ignored.
//
//  - SwingStopLevel: a bar swings under a pivot; a tap stops it. Won when its tip stops in the
//    green zone under the pivot.
//  - OverlapTapLevel: a block slides back and forth; a tap stops it. Won when it stops over the
//    target frame.
//  - TapFillLevel: a gauge drains by itself and each tap fills it a little. Won when it is full
//    before the timer bar runs out.
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "game/framework/level.h"

namespace engine {
class MeshRenderer;
}

namespace proto {

// A prototype level with a one-line hint for the heads-up display.
class ProtoLevel : public Corvalen::Draftwell::Level {
 public:
  virtual std::string_view hint() const = 0;
  // The result once decided: 0 open, 1 won, -1 lost.
  int result() const { return result_; }

 protected:
  // True while taps count (the manager is in Game and no result has been given).
  bool Playing() const;
  void Win();
  void Lose();
  int result_ = 0;
};

class SwingStopLevel final : public engine::ComponentBase<SwingStopLevel, ProtoLevel> {
 public:
  float amplitude = 62;      // degrees either side
  float period = 1.7f;       // seconds per full swing
  float zoneHalfAngle = 7;   // degrees either side of straight down that win
  float swingTime = 0;       // seconds of swinging so far (the angle is a function of it)

  engine::Ref<engine::Transform> pivot;
  engine::Ref<engine::MeshRenderer> barRenderer;

  float angle() const;
  std::string_view hint() const override { return "Stop the bar in the green zone"; }
  void OnMainButtonDown(engine::PointerEventData& e) override;
  void Update() override;
};

class OverlapTapLevel final : public engine::ComponentBase<OverlapTapLevel, ProtoLevel> {
 public:
  float range = 3.4f;      // the block travels between −range and +range
  float speed = 6.5f;      // metres per second
  float targetX = 1.6f;    // centre of the target frame
  float tolerance = 0.4f;  // |block − target| that still wins
  float blockX = -3.4f;
  float direction = 1;

  engine::Ref<engine::Transform> block;
  engine::Ref<engine::MeshRenderer> blockRenderer;

  std::string_view hint() const override { return "Tap when the block fills the frame"; }
  void OnMainButtonDown(engine::PointerEventData& e) override;
  void Update() override;
};

class TapFillLevel final : public engine::ComponentBase<TapFillLevel, ProtoLevel> {
 public:
  float perTap = 0.125f;     // share of the gauge one tap adds
  float drainPerSecond = 0.2f;
  float timeLimit = 6;       // seconds
  float fill = 0;            // 0 … 1
  float elapsed = 0;

  float gaugeLength = 6;     // metres of the full gauge
  engine::Ref<engine::Transform> fillBar;
  engine::Ref<engine::Transform> timerBar;

  std::string_view hint() const override { return "Tap fast to fill the gauge!"; }
  void OnMainButtonDown(engine::PointerEventData& e) override;
  void Update() override;

 private:
  void Show();
};

}  // namespace proto
