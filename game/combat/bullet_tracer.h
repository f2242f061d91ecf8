#pragma once
// What shows a bullet's flight. In flight, a streak drawn behind it: a line from the bullet back
// along its motion, as long as the way it has come up to `length` metres, bright at the head and
// fading to nothing at the tail. A bullet crosses a level in a frame or two, so when it hits, the
// way it flew stays drawn from the muzzle to the hit for a moment (a TracerFade copied from the
// "Effects/Tracer" template). Only drawing: neither touches the bullet's body.
#include "engine/core/component.h"
#include "engine/math/vector3.h"
#include "engine/render/color.h"
#include "engine/render/line_renderer.h"

class BulletTracer : public engine::ComponentBase<BulletTracer> {
 public:
  float length = 1.6f;  // metres at most

  // The line it draws (two world-space points, set up by the template).
  void Setup(engine::LineRenderer* line) { _line = line; }
  engine::LineRenderer* line() const { return _line.get(); }
  // Where the bullet was shown (the muzzle).
  engine::Vector3 start() const { return _start; }

  void OnEnable() override;
  void LateUpdate() override;

 private:
  engine::Ref<engine::LineRenderer> _line;
  engine::Vector3 _start{};
};

// The way a bullet flew, drawn from `from` to `to` and fading out over `duration` seconds of game
// time; then its object goes back to its effect pool.
class TracerFade : public engine::ComponentBase<TracerFade> {
 public:
  float duration = 0.14f;

  void Setup(engine::LineRenderer* line) { _line = line; }
  // Draws the way; call once the copy is shown.
  void Show(engine::Vector3 from, engine::Vector3 to, engine::Color head);
  void Update() override;

 private:
  engine::Ref<engine::LineRenderer> _line;
  engine::Color _head = engine::Color::white();
  float _age = 0;
};
