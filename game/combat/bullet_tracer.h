#pragma once
// The streak a bullet draws behind it so that a shot reads in flight: a line from the bullet back
// along its motion, as long as the way it has come up to `length` metres, bright at the head and
// fading to nothing at the tail. Only drawing: it never touches the bullet's body.
#include "engine/core/component.h"
#include "engine/math/vector3.h"
#include "engine/render/line_renderer.h"

class BulletTracer : public engine::ComponentBase<BulletTracer> {
 public:
  float length = 1.6f;  // metres at most

  // The line it draws (two world-space points, set up by the template).
  void Setup(engine::LineRenderer* line) { _line = line; }
  engine::LineRenderer* line() const { return _line.get(); }

  void OnEnable() override;
  void LateUpdate() override;

 private:
  engine::Ref<engine::LineRenderer> _line;
  engine::Vector3 _start{};  // where the bullet was shown (the muzzle)
};
