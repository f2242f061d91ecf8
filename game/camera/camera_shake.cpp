/*
 * Turns the current shake strength into an offset and a roll of the drawn view, once per frame
 * after the normal updates.
 */
#include "game/camera/camera_shake.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "game/effects/shake_requests.h"

namespace {

// A smooth wobble in [-1, 1]: three sines whose periods never line up.
float Wobble(float t, float phase) {
  // The weights 0.5, 0.3 and 0.2 add up to 1, which keeps the sum within the range.
  return (std::sin(t * 41.0f + phase) * 0.5f + std::sin(t * 27.3f + phase * 1.7f) * 0.3f +
          std::sin(t * 13.1f + phase * 2.3f) * 0.2f);
}

}  // namespace

void CameraShake::LateUpdate() {
  engine::Engine& e = engine();
  const float dt = e.time().unscaledDeltaTime();
  // Wrapped so that the float keeps enough precision for smooth sines in a long session.
  _clock = std::fmod(_clock + dt, 1000.0f);
  // Advanced before the camera test, so requests run on even without a camera.
  const float s = ShakeRequests::Of(e).Advance(dt);
  engine::Camera* camera = GetComponent<engine::Camera>();
  if (!camera) return;
  // Strength 0.5 gives 0.25, a quarter of maxOffset and maxRoll.
  const float k = s * s;
  camera->set_shake(engine::Vector3{Wobble(_clock, 0.0f), Wobble(_clock, 2.1f), 0} * (k * maxOffset),
                    Wobble(_clock, 4.2f) * k * maxRoll);
}

void CameraShake::OnDisable() {
  if (engine::Camera* camera = GetComponent<engine::Camera>()) camera->set_shake({}, 0);
}
