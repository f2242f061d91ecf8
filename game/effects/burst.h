#pragma once
// A one-shot particle burst on an object: `count` particles leaving at up to `speed` m/s, up to
// `size` m across, living up to `life` s, coloured between two colours; lifetime, speed and size
// each start from the given fraction of their maximum. The effects of the game are made with it.
#include "engine/core/game_object.h"
#include "engine/render/color.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"

struct BurstSpec {
  engine::Color colourA = engine::Color::white();
  engine::Color colourB = engine::Color::white();
  int count = 10;
  float speed = 3;
  float size = 0.1f;
  float life = 0.5f;
  float minLifeFraction = 0.5f;
  float minSpeedFraction = 0.5f;
  float minSizeFraction = 0.6f;
  float gravity = 0;       // times the world's gravity
  float drag = 0;
  bool additive = false;   // light-like blending (fire, sparks)
};

inline engine::ParticleSystem* AddBurst(engine::GameObject& go, const BurstSpec& s) {
  auto* ps = go.AddComponent<engine::ParticleSystem>();
  ps->set_maxParticles(s.count);
  ps->bursts = {{0, s.count}};
  ps->duration = s.life;
  ps->minLifetime = s.life * s.minLifeFraction;
  ps->maxLifetime = s.life;
  ps->minSpeed = s.speed * s.minSpeedFraction;
  ps->maxSpeed = s.speed;
  ps->minSize = s.size * s.minSizeFraction;
  ps->maxSize = s.size;
  ps->startColorA = s.colourA;
  ps->startColorB = s.colourB;
  ps->gravityModifier = s.gravity;
  ps->drag = s.drag;
  auto material = engine::Material::Create(engine::Color::white(), engine::ShaderKind::Unlit);
  if (s.additive) material->set_renderMode(engine::RenderMode::Additive);
  ps->set_sharedMaterial(std::move(material));
  return ps;
}
