#pragma once
// The first level's hint: until the player's first tap on that level, a hand over the first living
// enemy presses again and again (with the tap cursor's hand, pressing hand and ring), showing where
// to tap. It is an overlay that takes no touches. A player who has cleared a level never sees it.
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "game/level/level.h"

class TutorialHand : public engine::ComponentBase<TutorialHand> {
 public:
  static constexpr float kPressPeriod = 1.1f;  // seconds of one press, in real time
  static constexpr float kPressedShare = 0.3f;  // of each period the hand is pressing

  // The hand's image and the ring shown at each press, both children of this object's overlay.
  struct Links {
    engine::Ref<engine::Image> hand;
    engine::Ref<engine::Image> ring;
  };
  void Setup(const Links& links) {
    _hand = links.hand;
    _ring = links.ring;
  }
  // Whether the hint shows on this frame.
  bool showing() const { return _showing; }

  void Update() override;

 private:
  engine::Ref<engine::Image> _hand;
  engine::Ref<engine::Image> _ring;
  engine::Ref<Level> _level;  // the level the hint was last judged for
  bool _tapped = false;                    // the player has tapped on that level
  bool _showing = false;
  float _clock = 0;
};
