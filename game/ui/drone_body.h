#pragma once
// The little drone of the stage-to-stage transition: it flies down to the user's fighter, carries
// it to the next stand point and flies off. It follows the fighter's hips at an offset; its three
// flights are the animator states "DroneDown", "DroneMove" and "DroneUp". No physics, no control.
#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/math/vector3.h"

class DroneBody : public engine::ComponentBase<DroneBody> {
 public:
  static constexpr const char* kControllerPath = "Animations/DroneAnimation";

  // The animator that plays the flights, and where the drone stays relative to the hips.
  struct Links {
    engine::Ref<engine::Animator> animator;
    engine::Vector3 offset{0, 1.1f, 0};
  };

  void Setup(const Links& links) {
    _animator = links.animator;
    _offset = links.offset;
  }
  engine::Animator* animator() const { return _animator.get(); }
  engine::Vector3 offset() const { return _offset; }

  // Hides the drone.
  void Initialize();
  // Shows the drone and plays the descent; ends when it has played through.
  engine::Routine CoDown();
  // Plays the carrying flight and waits for ever (the caller steps it and drops it).
  engine::Routine CoMove();
  // Plays the ascent and hides the drone when it has played through.
  engine::Routine CoUp();

  void LateUpdate() override;

 private:
  bool StatePlayedThrough() const;

  engine::Ref<engine::Animator> _animator;
  engine::Vector3 _offset{0, 1.1f, 0};
};

// Spins a rotor about its axis: the world rotation is the Euler rotation (-90, theta, 0).
class DroneRoter : public engine::ComponentBase<DroneRoter> {
 public:
  // Degrees per second (negative: the other way round).
  void set_speed(float speed) { _speed = speed; }
  float speed() const { return _speed; }
  // The angle turned so far, in degrees.
  float theta() const { return _theta; }
  void Update() override;

 private:
  float _speed = 1440;
  float _theta = 0;
};
