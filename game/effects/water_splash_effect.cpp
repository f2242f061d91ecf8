#include "game/effects/water_splash_effect.h"

#include "engine/physics/colliders.h"
#include "game/data/data.h"
#include "game/effects/shake_requests.h"
#include "game/flow/game_manager.h"
#include "game/support/sound_manager.h"

void WaterSplashEffect::OnTriggerEnter(engine::Collider& other) {
  GameManager* game = GameManager::instance();
  if (!game || !game->data() || !game->data()->game.level.effectEnabled || !_particle) return;
  engine::GameObject* fx = _particle->Get();
  if (!fx) return;
  engine::Vector3 p = other.transform()->position();
  p.y = 0.1f;
  fx->transform()->set_position(p);
  // A fighter's fall shakes the view (its own sound comes with the kill); anything else is heard.
  if (other.gameObject()->layer() == game->data()->constant.characterLayer)
    ShakeRequests::Of(engine()).Add(ShakeRequests::kFall);
  else if (game->sound())
    game->sound()->PlaySe("water_splash", -4.0f);
}
