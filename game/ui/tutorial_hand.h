#pragma once
// The first level's hint: until the player's first tap on that level, a hand over the first living
// enemy presses again and again (with the tap cursor's hand, pressing hand and ring), showing where
// to tap. It is an overlay that takes no touches. A player who has cleared a level never sees it.
//
// It reads only its own game (the game manager above it) and runs its press cycle on the unscaled
// clock, which stands still under a pause: a paused-then-resumed game shows the hand and its ring
// exactly where a game that was never paused shows them, also beside other games on one thread.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"
#include "game/level/level.h"

class GameManager;

class TutorialHand : public engine::ComponentBase<TutorialHand> {
 public:
  static constexpr float kPressPeriod = 1.1f;   // seconds of one press, in unscaled time
  static constexpr float kPressedShare = 0.3f;  // of each period the hand is pressing

  // The hand's image and the ring shown at each press, both children of this object's overlay,
  // and the hand's two looks.
  struct Links {
    engine::Ref<engine::Image> hand;
    engine::Ref<engine::Image> ring;
    std::shared_ptr<engine::Sprite> normalHand;
    std::shared_ptr<engine::Sprite> pressingHand;
  };
  void Setup(const Links& links) { _links = links; }
  // Whether the hint shows on this frame.
  bool showing() const { return _showing; }
  // The screen point (pixels) the hand presses on while it shows.
  engine::Vector3 target() const { return _target; }

  void Update() override;
  void LateUpdate() override;

 private:
  // The game this overlay belongs to: the game manager above it in the scene (several games may
  // run on one thread, so the hint never asks for a shared one).
  GameManager* Game();
  void Place(float dt);

  Links _links;
  engine::Ref<GameManager> _game;
  engine::Ref<Level> _level;  // the level the hint was last judged for
  bool _tapped = false;       // the player has tapped on that level
  bool _showing = false;
  float _clock = 0;
  engine::Vector3 _target{};
};
