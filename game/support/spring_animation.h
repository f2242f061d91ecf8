#pragma once
// An undamped spring around a centre, for a value that swings back and forth (a bobbing icon, a
// wobbling label). Advanced by semi-implicit Euler steps.

namespace Tessel {

class SpringAnimation {
 public:
  // Swings about `center` with the given period (seconds) and half-width (amplitude), starting
  // `initialDisplacement` away from the centre and moving towards the positive side with the speed
  // that keeps the swing within the half-width: ω × halfWidth at the centre, at rest at ±halfWidth.
  SpringAnimation(float period, float halfWidth, float initialDisplacement, float center);

  // Advances the spring by deltaTime seconds and returns the new value.
  float Update(float deltaTime);

  float value() const { return value_; }

  float velocity = 0;
  float center = 0;
  float stiffness = 0;

 private:
  float value_ = 0;
};

}  // namespace Tessel
