/*
 * Sends an event to components of one object: the target itself, or the nearest object at or above
 * it that has a handler. ExecuteHierarchy finds that object with GetEventHandler and runs Execute
 * on it alone, so ancestors further up are not called.
 */
#pragma once
// Template parts of event_system.h.
#include "engine/core/component_cast.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/event_system.h"

namespace engine {

template <class H, class F>
bool EventSystem::Execute(GameObject* target, F&& call) {
  if (!target || !target->activeInHierarchy()) return false;
  bool any = false;
  // By index: a handler may add components to its object.
  const auto& comps = target->components();
  for (size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i].get();
    if (!c->isActiveAndEnabled()) continue;
    // Several components may take the same event; each one that matches is called, in component
    // order.
    if (auto* h = ComponentCast<H>(c)) {
      call(*h);
      any = true;
      // A handler may destroy its own object, so the remaining components are then left alone.
      if (!target->alive()) break;
    }
  }
  return any;
}

template <class H>
GameObject* EventSystem::GetEventHandler(GameObject* target) {
  for (GameObject* o = target; o; o = o->transform()->parent() ? o->transform()->parent()->gameObject() : nullptr) {
    if (!o->activeInHierarchy()) continue;
    for (const auto& c : o->components())
      if (c->isActiveAndEnabled() && ComponentCast<H>(c.get())) return o;
  }
  return nullptr;
}

template <class H, class F>
GameObject* EventSystem::ExecuteHierarchy(GameObject* target, F&& call) {
  GameObject* handler = GetEventHandler<H>(target);
  if (handler) Execute<H>(handler, call);
  return handler;
}

}  // namespace engine
