/*
 * Rewrites two-point lines frame by frame: BulletTracer trails its object from where it was
 * enabled, while TracerFade holds a finished path and dims it until its object returns to the
 * pool.
 */
#include "game/combat/bullet_tracer.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"

void BulletTracer::OnEnable() {
  _start = transform()->position();
  if (engine::LineRenderer* line = _line.get()) {
    line->SetPosition(0, _start);
    line->SetPosition(1, _start);
  }
}

void BulletTracer::LateUpdate() {
  engine::LineRenderer* line = _line.get();
  if (!line) return;
  const engine::Vector3 head = transform()->position();
  engine::Vector3 back = _start - head;
  // While the body moves, the streak lies opposite its velocity rather than toward the start, so
  // it turns with a deflected bullet.
  if (const auto* body = GetComponent<engine::Rigidbody>(); body && body->velocity().sqrMagnitude() > 1e-4f)
    back = body->velocity().normalized() * -back.magnitude();
  const float travelled = back.magnitude();
  // With 5 m travelled and a length of 1.6, the tail lies 0.32 of the way along `back`; the
  // threshold avoids dividing by zero at the start.
  const engine::Vector3 tail = travelled > 1e-5f ? head + back * (std::min(travelled, length) / travelled) : head;
  line->SetPosition(0, head);
  line->SetPosition(1, tail);
}

void TracerFade::Show(engine::Vector3 from, engine::Vector3 to, engine::Color head) {
  _age = 0;
  _head = head;
  if (engine::LineRenderer* line = _line.get()) {
    line->SetPosition(0, to);
    line->SetPosition(1, from);
    line->set_startColor(head);
    line->set_endColor({head.r, head.g, head.b, 0});
  }
}

void TracerFade::Update() {
  _age += engine().time().deltaTime();
  const float left = duration > 0 ? 1 - _age / duration : 0;
  if (left <= 0) {
    gameObject()->ReturnToPool();
    return;
  }
  if (engine::LineRenderer* line = _line.get()) line->set_startColor({_head.r, _head.g, _head.b, _head.a * left});
}
