/*
 * Passes a component's requests on to its GameObject and, through that object's scene, to the
 * engine; engine() and the coroutine calls need an attached component, while transform() returns
 * null without one.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

Engine& Component::engine() const { return gameObject_->scene()->engine(); }

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

void Component::set_enabled(bool on) {
  if (enabled_ == on) return;
  // Set first, since EnableComponent returns early while the flag is false.
  enabled_ = on;
  if (!gameObject_ || !gameObject_->activeInHierarchy()) return;
  if (on)
    gameObject_->EnableComponent(*this);
  else
    gameObject_->DisableComponent(*this);
}

void Component::StartCoroutine(Routine routine) {
  Engine::Scope running(engine());  // the first part runs now, in this component's engine
  engine().routines().Start(*this, std::move(routine));
}

void Component::StopAllCoroutines() { engine().routines().StopAll(*this); }

}  // namespace engine
