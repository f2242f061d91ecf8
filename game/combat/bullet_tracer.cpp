#include "game/combat/bullet_tracer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"

void BulletTracer::OnEnable() {
  _start = transform()->position();
  if (engine::LineRenderer* line = _line.get()) {
    line->SetPosition(0, transform()->position());
    line->SetPosition(1, transform()->position());
  }
}

void BulletTracer::LateUpdate() {
  engine::LineRenderer* line = _line.get();
  if (!line) return;
  const engine::Vector3 head = transform()->position();
  engine::Vector3 back = _start - head;
  if (const auto* body = GetComponent<engine::Rigidbody>(); body && body->velocity().sqrMagnitude() > 1e-4f)
    back = body->velocity().normalized() * -back.magnitude();
  const float travelled = back.magnitude();
  const engine::Vector3 tail = travelled > 1e-5f ? head + back * (std::min(travelled, length) / travelled) : head;
  line->SetPosition(0, head);
  line->SetPosition(1, tail);
}
