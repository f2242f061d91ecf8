/*
 * Blows a crate up once, when a bullet or a piece of debris strikes it. StartLevel readies the
 * sound and one more pooled effect, and OnCollisionEnter starts the CoExplode coroutine. After a
 * short wait the coroutine plays the effect, triggers the mesh breaker and has ThrowEnemies push
 * the enemies near the blast. The flag _used, set as the explosion begins, turns later hits and
 * level starts into no-ops.
 */
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/physics/rigidbody.h"
#include "game/combat/block_behaviour.h"
#include "game/combat/blocks.h"
#include "game/combat/bullet.h"
#include "game/combat/debris.h"
#include "game/combat/fighter_balance.h"
#include "game/combat/mesh_breaker.h"
#include "game/combat/player.h"
#include "game/combat/touching.h"
#include "game/data/data.h"
#include "game/effects/effect_pools.h"
#include "game/flow/game_manager.h"
#include "game/flow/manual_coroutine.h"
#include "game/level/level.h"
#include "game/support/sound_manager.h"

void Tnt::set_meshBreaker(MeshBreaker* breaker) { _meshBreaker = breaker; }

namespace {

constexpr std::string_view kBlastSound = "tnt";

// Where the blast's effect goes: under the current level's root (so it goes with the level), else
// beside the crate.
engine::Transform* EffectParent(const Tnt& crate) {
  GameManager* game = GameManager::instance();
  LevelData* level = game && game->data() ? &game->data()->game.level : nullptr;
  return level && level->currentLevel ? level->currentLevel->transform() : crate.transform()->parent();
}

}  // namespace

void Tnt::StartLevel() {
  if (_used) return;
  // The blast's sound is found loaded (or loading) when it goes off.
  GameManager* game = GameManager::instance();
  if (Tessel::SoundManager* sound = game ? game->sound() : nullptr) sound->Preload(kBlastSound);
  if (!_fx) _fx = engine().resources().LoadTemplate(std::string(BlockBehaviour::kExplosionPath));
  if (engine::GameObject* fx = _fx.get()) EffectPools::Of(engine()).WarmOneMore(*fx, EffectParent(*this), kWarmBlasts);
}

void Tnt::OnCollisionEnter(const engine::Collision& collision) {
  if (_used) return;
  if (!Touching<Bullet>(collision) && !Touching<Debris>(collision)) return;
  StartCoroutine(CoExplode());
}

engine::Routine Tnt::CoExplode() {
  // Set before the wait, so that a second hit during those 0.08 seconds finds it true in
  // OnCollisionEnter and starts no second blast.
  _used = true;
  GameManager* game = GameManager::instance();
  if (Tessel::SoundManager* sound = game ? game->sound() : nullptr) sound->PlaySe(kBlastSound, 0, false, true, 1, 0);

  co_yield ManualCoroutine::CoWait(0.08f);

  const engine::Vector3 centre = transform()->position();
  // Looked up again because the manager and its data may have changed while the coroutine was
  // suspended.
  game = GameManager::instance();
  LevelData* level = game && game->data() ? &game->data()->game.level : nullptr;

  // Loads the template only when StartLevel has not left one in _fx.
  if (!_fx) _fx = engine().resources().LoadTemplate(std::string(BlockBehaviour::kExplosionPath));
  if (engine::GameObject* fx = _fx.get()) {
    engine::GameObject* copy = EffectPools::Of(engine()).Play(*fx, centre, engine::Quaternion::identity(), EffectParent(*this));
    copy->transform()->set_localScale({0.4f, 0.4f, 0.4f});
  }

  if (MeshBreaker* breaker = _meshBreaker.get()) breaker->BreakAndExplode(centre, 爆発力, 爆発半径);

  if (level) ThrowEnemies(*level, centre);
}

void Tnt::ThrowEnemies(const LevelData& level, engine::Vector3 centre) const {
  for (const engine::Ref<Player>& ref : level.enemies) {
    Player* enemy = ref.get();
    if (!enemy || enemy->isUser()) continue;  // a crate never throws the user's character
    engine::Rigidbody* hips = enemy->rigidbody();
    // A body exactly at the radius is left alone. Each enemy inside gets the same impulse,
    // whatever its distance from the centre or the side it stands on.
    if (hips && engine::Vector3::Distance(hips->position(), centre) < 爆発半径) {
      hips->AddForce(敵吹飛力, engine::ForceMode::Impulse);
      // Nothing catches a fighter the blast has thrown.
      if (auto* balance = enemy->GetComponent<FighterBalance>()) balance->Lose();
    }
  }
}

