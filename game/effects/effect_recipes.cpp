/*
 * Builds the game's particle effects in code, layer by layer. Each recipe describes its layers as
 * Look values, and System turns each one into a child object with a single-burst particle system.
 * Light-giving layers such as fire and sparks blend additively, while blood, dust, smoke and water
 * use alpha blending, since additive light cannot darken what is behind it. Most recipes finish by
 * making sure the effect has an EffectReturn; the muzzle flash and the blood leave that out.
 */
#include "game/effects/effect_recipes.h"

#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/render/material.h"
#include "game/effects/effect_return.h"

namespace EffectRecipes {

namespace {

using engine::Color;
using engine::ParticleShape;

// One system of an effect: its colours, count and the ranges of speed, size and life (each from a
// fraction of its maximum), motion, shape and how it is drawn.
struct Look {
  // The recipes set these fields with designated initialisers, which C++ requires in declaration
  // order, so moving a field breaks them.
  Color a = Color::white(), b = Color::white();
  int count = 10;
  // The minimum is a fraction, not a speed: 4.5 with 0.3 gives 1.35 to 4.5 m/s. Size and life work
  // the same way.
  float speed = 3, minSpeed = 0.5f;
  float size = 0.1f, minSize = 0.6f;
  float life = 0.5f, minLife = 0.5f;
  float gravity = 0, drag = 0;
  ParticleShape shape = ParticleShape::Sphere;
  float radius = 0.05f, cone = 25;
  float stretch = 0;          // seconds of motion the particle is drawn along
  float sizeEnd = 1;          // size at the end of life, times the start
  float alphaStart = 1;       // opacity at the start of life (it fades to 0)
  bool additive = false;      // light-like (fire, sparks) rather than alpha-blended
  float burstAt = 0;          // seconds after the start
};

engine::ParticleSystem* System(engine::Scene& scene, engine::GameObject& parent, const char* name, const Look& l,
                               engine::Vector3 forwardEuler = {}) {
  engine::GameObject* go = scene.CreateGameObject(name, parent.transform());
  go->transform()->set_localEulerAngles(forwardEuler);
  auto* ps = go->AddComponent<engine::ParticleSystem>();
  // There is room for exactly one burst; a caller that adds another must raise this limit.
  ps->set_maxParticles(l.count);
  ps->bursts = {{l.burstAt, l.count}};
  // The delay is counted in, so that a late burst still falls within the running time.
  ps->duration = l.burstAt + l.life;
  ps->minLifetime = l.life * l.minLife;
  ps->maxLifetime = l.life;
  ps->minSpeed = l.speed * l.minSpeed;
  ps->maxSpeed = l.speed;
  ps->minSize = l.size * l.minSize;
  ps->maxSize = l.size;
  ps->startColorA = l.a;
  ps->startColorB = l.b;
  ps->gravityModifier = l.gravity;
  ps->drag = l.drag;
  ps->shape = l.shape;
  ps->shapeRadius = l.radius;
  ps->coneAngle = l.cone;
  ps->velocityStretch = l.stretch;
  ps->sizeOverLifetimeEnd = l.sizeEnd;
  // White at both ends leaves the hue to the start colours, and only the opacity changes over
  // life.
  ps->colorOverLifetimeStart = {1, 1, 1, l.alphaStart};
  ps->colorOverLifetimeEnd = {1, 1, 1, 0};
  // Every system gets a material of its own, so changing the blend mode of one layer does not
  // touch the others.
  auto material = engine::Material::Create(Color::white(), engine::ShaderKind::Unlit);
  material->set_renderMode(l.additive ? engine::RenderMode::Additive : engine::RenderMode::Transparent);
  ps->set_sharedMaterial(std::move(material));
  return ps;
}

// The forward axis turned up (for shapes that leave along forward: hemispheres, cones, rings).
constexpr engine::Vector3 kUp{-90, 0, 0};

void Returns(engine::GameObject& effect, float minimum) {
  // An EffectReturn already on the effect keeps its own minimum.
  if (!effect.GetComponent<EffectReturn>()) effect.AddComponent<EffectReturn>()->minimumLifetime = minimum;
}

}  // namespace

// The flash stays below the muzzle and is played again for further shots, so the flame system is
// returned for the caller to Play.
engine::ParticleSystem* AddMuzzleFlash(engine::Scene& scene, engine::GameObject& muzzle) {
  engine::GameObject* flash = scene.CreateGameObject("MuzzleFlash", muzzle.transform());
  // The flame: a few large, short-lived additive tongues leaving forward, stretched by their speed.
  auto* flame = System(scene, *flash, "Flame",
                       {.a = Color(1, 0.98f, 0.8f), .b = Color(1, 0.62f, 0.18f), .count = 9, .speed = 7,
                        .minSpeed = 0.25f, .size = 0.6f, .minSize = 0.5f, .life = 0.085f, .minLife = 0.6f,
                        .shape = ParticleShape::Cone, .radius = 0.02f, .cone = 14, .stretch = 0.03f,
                        .sizeEnd = 0.5f, .additive = true});
  // Without this the flash would go off as soon as the muzzle came to life.
  flame->playOnAwake = false;
  // System made room for the 9 flame particles alone; the second burst needs 8 more, 17 in all.
  flame->set_maxParticles(9 + 8);
  // Sparks thrown wider, sharing the flame's system so that one Play shows both.
  flame->bursts = {{0, 9}, {0.01f, 8}};
  return flame;
}

// The colours come from the caller, so one recipe serves different kinds of blood. No EffectReturn
// is added, so a template meant for the pools must get one elsewhere.
void AddBlood(engine::Scene& scene, engine::GameObject& effect, Color light, Color dark) {
  // Heavy drops, drawn as streaks: at 4.5 m/s a stretch of 0.025 s is about 0.11 m.
  System(scene, effect, "Drops",
         {.a = light, .b = dark, .count = 26, .speed = 4.5f, .minSpeed = 0.3f, .size = 0.22f, .minSize = 0.45f,
          .life = 0.75f, .minLife = 0.5f, .gravity = 1.2f, .shape = ParticleShape::Sphere, .radius = 0.08f,
          .stretch = 0.025f, .sizeEnd = 0.7f});
  // The mist has no gravity and strong drag, so it hangs near the wound while it fades and grows,
  // a 0.8 m puff ending at 1.44 m.
  System(scene, effect, "Mist",
         {.a = light, .b = dark, .count = 6, .speed = 1.2f, .size = 0.8f, .minSize = 0.6f, .life = 0.35f,
          .minLife = 0.6f, .drag = 3, .radius = 0.1f, .sizeEnd = 1.8f, .alphaStart = 0.75f});
}

void AddBulletHit(engine::Scene& scene, engine::GameObject& effect) {
  // The sparks leave fast and fall, gone within 0.3 s, while the slower dust lingers up to 0.45 s.
  System(scene, effect, "Sparks",
         {.a = Color(1, 0.95f, 0.6f), .b = Color(1, 0.6f, 0.2f), .count = 12, .speed = 6, .minSpeed = 0.4f,
          .size = 0.09f, .life = 0.3f, .gravity = 0.8f, .stretch = 0.03f, .additive = true});
  System(scene, effect, "Dust",
         {.a = Color(0.8f, 0.75f, 0.65f), .b = Color(0.6f, 0.55f, 0.5f), .count = 5, .speed = 0.8f,
          .size = 0.45f, .life = 0.45f, .drag = 2, .sizeEnd = 1.8f, .alphaStart = 0.6f});
  Returns(effect, 0.2f);
}

void AddExplosion(engine::Scene& scene, engine::GameObject& effect) {
  // With no speed and no radius both particles sit in the centre as one glare, up to 7 m wide at
  // first and 9.8 m at the end, gone within 0.14 s.
  System(scene, effect, "Flash",
         {.a = Color(1, 1, 0.92f), .b = Color(1, 0.95f, 0.75f), .count = 2, .speed = 0, .size = 7, .minSize = 0.9f,
          .life = 0.14f, .minLife = 0.9f, .radius = 0, .sizeEnd = 1.4f, .additive = true});
  // Drag of 3 brakes the fire soon after it leaves, so it swells into a ball instead of flying
  // apart.
  System(scene, effect, "Fire",
         {.a = Color(1, 0.95f, 0.55f), .b = Color(1, 0.42f, 0.08f), .count = 30, .speed = 9, .minSpeed = 0.3f,
          .size = 2.0f, .minSize = 0.5f, .life = 0.55f, .minLife = 0.5f, .drag = 3, .radius = 0.3f,
          .sizeEnd = 1.6f, .additive = true});
  // The speeds differ little, 14.4 to 16 m/s, so the 72 particles travel as one front; a wider
  // range would smear the ring.
  System(scene, effect, "ShockRing",
         {.a = Color(1, 0.97f, 0.9f), .b = Color(0.9f, 0.9f, 0.95f), .count = 72, .speed = 16, .minSpeed = 0.9f,
          .size = 0.7f, .minSize = 0.7f, .life = 0.45f, .minLife = 0.85f, .drag = 2.5f, .shape = ParticleShape::Ring,
          .radius = 0.5f, .stretch = 0.04f, .sizeEnd = 1.5f, .alphaStart = 0.8f},
         kUp);
  System(scene, effect, "Sparks",
         {.a = Color(1, 0.85f, 0.3f), .b = Color(1, 0.6f, 0.2f), .count = 28, .speed = 17, .minSpeed = 0.4f,
          .size = 0.3f, .minSize = 0.5f, .life = 0.8f, .minLife = 0.5f, .gravity = 1, .drag = 0.5f,
          .stretch = 0.03f, .sizeEnd = 0.4f, .additive = true});
  // The upturned hemisphere throws the debris up and outwards, not into the ground, and the raised
  // gravity brings it down again.
  System(scene, effect, "Debris",
         {.a = Color(0.45f, 0.3f, 0.16f), .b = Color(0.2f, 0.14f, 0.1f), .count = 22, .speed = 11, .minSpeed = 0.4f,
          .size = 0.32f, .minSize = 0.4f, .life = 1.3f, .minLife = 0.6f, .gravity = 1.4f,
          .shape = ParticleShape::Hemisphere, .radius = 0.3f, .stretch = 0.012f, .sizeEnd = 0.9f},
         kUp);
  // The negative gravity lets the smoke rise slowly. It starts 0.05 s late, behind the flash, and
  // with lives up to 2.2 s it is the last layer to vanish, at about 2.25 s.
  auto* smoke = System(scene, effect, "Smoke",
                       {.a = Color(0.3f, 0.29f, 0.28f), .b = Color(0.55f, 0.53f, 0.5f), .count = 22, .speed = 4,
                        .minSpeed = 0.3f, .size = 2.6f, .minSize = 0.5f, .life = 2.2f, .minLife = 0.5f,
                        .gravity = -0.12f, .drag = 2, .radius = 0.6f, .sizeEnd = 2.0f, .alphaStart = 0.85f,
                        .burstAt = 0.05f});
  // Look has no field for the starting size, so it is set on the returned system. The largest
  // puff, 2.6 m, grows from 1.56 m to 5.2 m.
  smoke->sizeOverLifetimeStart = 0.6f;
  Returns(effect, 0.5f);
}

// The scale applies to speeds, sizes and radii, but not to counts, lives or gravity. At scale 2
// the column leaves at up to 14 m/s with particles up to 1 m wide, and is still gone after 0.8 s.
void AddSplash(engine::Scene& scene, engine::GameObject& effect, float scale) {
  const Color white(0.95f, 0.98f, 1.0f), blue(0.65f, 0.85f, 1.0f);
  System(scene, effect, "Column",
         {.a = white, .b = blue, .count = 18, .speed = 7 * scale, .minSpeed = 0.55f, .size = 0.5f * scale,
          .minSize = 0.5f, .life = 0.8f, .minLife = 0.6f, .gravity = 1.3f, .shape = ParticleShape::Cone,
          .radius = 0.25f * scale, .cone = 12, .stretch = 0.02f, .sizeEnd = 1.3f},
         kUp);
  // The drops use a 50 degree cone against the column's 12, so they spray out around it.
  System(scene, effect, "Drops",
         {.a = white, .b = blue, .count = 26, .speed = 5 * scale, .minSpeed = 0.4f, .size = 0.18f * scale,
          .minSize = 0.5f, .life = 0.9f, .minLife = 0.5f, .gravity = 1.2f, .shape = ParticleShape::Cone,
          .radius = 0.3f * scale, .cone = 50, .stretch = 0.02f},
         kUp);
  // Foam has no gravity and is slowed by drag, so it spreads as a ring and outlasts the water
  // thrown up.
  System(scene, effect, "Foam",
         {.a = white, .b = Color(0.85f, 0.93f, 1.0f), .count = 24, .speed = 1.6f * scale, .minSpeed = 0.7f,
          .size = 0.6f * scale, .minSize = 0.6f, .life = 1.1f, .minLife = 0.7f, .drag = 2,
          .shape = ParticleShape::Ring, .radius = 0.35f * scale, .sizeEnd = 1.6f, .alphaStart = 0.9f},
         kUp);
  Returns(effect, 0.3f);
}

void AddSharkBite(engine::Scene& scene, engine::GameObject& effect) {
  // The blood has no gravity either: it spreads slowly, doubling in size to at most 1.8 m, and
  // stays up to 1.2 s, after the spray has ended.
  System(scene, effect, "Blood",
         {.a = Color(0.85f, 0.08f, 0.08f), .b = Color(0.55f, 0.03f, 0.06f), .count = 20, .speed = 2.2f,
          .size = 0.9f, .minSize = 0.5f, .life = 1.2f, .minLife = 0.6f, .drag = 2, .shape = ParticleShape::Ring,
          .radius = 0.3f, .sizeEnd = 2.0f, .alphaStart = 0.85f},
         kUp);
  // The spray shoots up in a wide cone and falls back, living 0.4 to 0.8 s through the default
  // life fraction of one half.
  System(scene, effect, "Spray",
         {.a = Color(0.95f, 0.9f, 0.9f), .b = Color(0.85f, 0.25f, 0.25f), .count = 24, .speed = 6, .minSpeed = 0.5f,
          .size = 0.22f, .minSize = 0.5f, .life = 0.8f, .gravity = 1.2f, .shape = ParticleShape::Cone, .radius = 0.4f,
          .cone = 35, .stretch = 0.02f},
         kUp);
  Returns(effect, 0.3f);
}

}  // namespace EffectRecipes
