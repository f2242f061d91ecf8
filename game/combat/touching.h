#pragma once
// What touched a block: the component on the touching body (the other collider's rigid body), or
// on the touching collider's own object when it has no body.
#include "engine/core/game_object.h"
#include "engine/physics/colliders.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"

template <class T>
T* Touching(const engine::Collision& collision) {
  if (collision.rigidbody) return collision.rigidbody->GetComponent<T>();
  return collision.collider ? collision.collider->GetComponent<T>() : nullptr;
}
