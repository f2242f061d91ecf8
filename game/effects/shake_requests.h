#pragma once
// Requests for a camera shake: short jolts of the view on hits, explosions and falls into the sea.
// A request raises the shake's strength (0 to 1) to at least its own, so requests of one moment do
// not pile up past the strongest; the strength then fades in unscaled time. Nothing here reads or
// writes the time scale (the level loop owns it), and slow motion or a pause never stretches a
// shake. The camera's CameraShake turns the strength into a displacement of the drawn view. One
// per engine (ShakeRequests::Of).
#include "engine/core/engine.h"

class ShakeRequests {
 public:
  // Strengths of the game's moments.
  static constexpr float kEnemyHit = 0.4f;
  static constexpr float kUserHit = 0.55f;
  static constexpr float kFall = 0.6f;
  static constexpr float kExplosion = 1.0f;
  // Strength lost per second of unscaled time.
  static constexpr float kFadePerSecond = 2.2f;

  static ShakeRequests& Of(engine::Engine& engine);

  void Add(float strength);
  // Fades the strength by `unscaledSeconds` and returns it.
  float Advance(float unscaledSeconds);
  float strength() const { return strength_; }

 private:
  float strength_ = 0;
};
