#pragma once
// The looks of the game's particle effects, each added to an object made for it: the muzzle
// flash, blood in one colour, a bullet's hit on a block, the crate's explosion, the splash of a
// fall into the sea and the shark's bite. Effects shown from a pool carry an EffectReturn so that
// they go back to it once played out; the muzzle flash stays on its gun and is replayed.
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/color.h"
#include "engine/render/particle_system.h"

namespace EffectRecipes {

// A flame tongue and sparks along the object's forward axis, played by the gun on every shot (not
// on activation). Returns the system to play.
engine::ParticleSystem* AddMuzzleFlash(engine::Scene& scene, engine::GameObject& muzzle);
// A spray of drops falling under gravity and a puff of mist, in `light` to `dark` (one colour of a
// blood template, whose root carries the EffectReturn).
void AddBlood(engine::Scene& scene, engine::GameObject& effect, engine::Color light, engine::Color dark);
// Sparks and a puff of dust where a bullet meets a block.
void AddBulletHit(engine::Scene& scene, engine::GameObject& effect);
// The crate's explosion, about 4 m across: a white flash, a fireball, a shock ring along the
// ground, sparks, chunks of debris falling back and smoke rising after them. Particle sizes and
// speeds keep to world units, so an object scale shrinks only where they start.
void AddExplosion(engine::Scene& scene, engine::GameObject& effect);
// A fall into the sea: a column of spray, drops thrown up and out, and a ring of foam on the water.
// `scale` 1 is a fighter's fall; smaller for blocks.
void AddSplash(engine::Scene& scene, engine::GameObject& effect, float scale);
// The shark's bite: red water and spray.
void AddSharkBite(engine::Scene& scene, engine::GameObject& effect);

}  // namespace EffectRecipes
