/*
 * Simulates particles in a fixed pool whose living entries fill the slots from 0 to count_ - 1.
 * Play resets the clock and runs a step of zero length to release the first bursts; after that
 * Update advances the system once per frame. Simulate ages and moves the living first and emits
 * afterwards, so new particles stay where they were born until the next step. For world-space
 * systems, the pose held by Play is used up by the first FollowStartPose, from Update or
 * LateUpdate.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/render_world.h"

namespace engine {

// Copies the settings and sizes the pool, but takes no particles, clock or playing state: a copy
// starts empty and stopped. A new setting has to be added to this list, or copies silently keep
// its default.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : ComponentBase(o),
      duration(o.duration),
      looping(o.looping),
      playOnAwake(o.playOnAwake),
      minLifetime(o.minLifetime),
      maxLifetime(o.maxLifetime),
      minSpeed(o.minSpeed),
      maxSpeed(o.maxSpeed),
      minSize(o.minSize),
      maxSize(o.maxSize),
      startColorA(o.startColorA),
      startColorB(o.startColorB),
      gravityModifier(o.gravityModifier),
      drag(o.drag),
      rateOverTime(o.rateOverTime),
      bursts(o.bursts),
      shape(o.shape),
      shapeRadius(o.shapeRadius),
      coneAngle(o.coneAngle),
      simulationSpace(o.simulationSpace),
      colorOverLifetimeStart(o.colorOverLifetimeStart),
      colorOverLifetimeEnd(o.colorOverLifetimeEnd),
      sizeOverLifetimeStart(o.sizeOverLifetimeStart),
      sizeOverLifetimeEnd(o.sizeOverLifetimeEnd),
      useUnscaledTime(o.useUnscaledTime),
      velocityStretch(o.velocityStretch),
      pool_(static_cast<size_t>(o.maxParticles_)),
      maxParticles_(o.maxParticles_) {}

void ParticleSystem::set_maxParticles(int n) {
  maxParticles_ = std::max(1, n);
  pool_.resize(static_cast<size_t>(maxParticles_));
  // Shrinking drops the living particles in the highest slots; count_ must never exceed the pool
  // size.
  count_ = std::min(count_, maxParticles_);
}

void ParticleSystem::OnEnable() {
  Renderer::OnEnable();
  if (pool_.size() != static_cast<size_t>(maxParticles_)) pool_.resize(static_cast<size_t>(maxParticles_));
  if (playOnAwake) Play();
}

void ParticleSystem::Play() {
  if (pool_.size() != static_cast<size_t>(maxParticles_)) pool_.resize(static_cast<size_t>(maxParticles_));
  count_ = 0;
  time_ = 0;
  emitAccumulator_ = 0;
  nextBurst_ = 0;
  // Has to be set before Simulate, which emits nothing while the system is stopped.
  playing_ = true;
  Simulate(0.0f);  // bursts at time 0 appear on the frame the system starts
  if (const Transform* t = gameObject() ? transform() : nullptr; t && simulationSpace == ParticleSpace::World) {
    // Scale is held at one, so the later correction moves and turns the burst without resizing it.
    startPose_ = Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one());
    startPoseHeld_ = true;
  }
}

void ParticleSystem::FollowStartPose() {
  if (!startPoseHeld_) return;
  startPoseHeld_ = false;
  const Transform* t = transform();
  const Matrix4x4 now = Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one());
  if (now.m == startPose_.m) return;
  // Undoes the start pose, then applies the current one. Started at the origin and placed at (5,
  // 0, 0), a particle at (0.1, 0, 0) ends at (5.1, 0, 0).
  const Matrix4x4 move = now * startPose_.inverse();
  for (int i = 0; i < count_; ++i) {
    Particle& p = pool_[static_cast<size_t>(i)];
    p.position = move.MultiplyPoint(p.position);
    p.velocity = move.MultiplyVector(p.velocity);
  }
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) count_ = 0;
}

void ParticleSystem::EmitOne() {
  // A system that belongs to no object has no engine, so no generator to draw from.
  if (count_ >= maxParticles_ || pool_.empty() || !gameObject()) return;
  Random& rnd = RenderWorld::Of(engine()).effectsRandom();
  Vector3 dir;
  switch (shape) {
    case ParticleShape::Sphere:
    case ParticleShape::Hemisphere: {
      // uniform direction on the sphere
      float z = rnd.Range(-1.0f, 1.0f), a = rnd.Range(0.0f, 6.2831853f), r = std::sqrt(std::max(0.0f, 1 - z * z));
      dir = {r * std::cos(a), r * std::sin(a), z};
      if (shape == ParticleShape::Hemisphere && dir.z < 0) dir.z = -dir.z;
      break;
    }
    case ParticleShape::Cone: {
      float cosMax = std::cos(coneAngle * kDeg2Rad);
      // Drawing z evenly between the cone's cosine and 1 spreads directions evenly over the cap;
      // 25 degrees gives z from about 0.906 to 1.
      float z = rnd.Range(cosMax, 1.0f), a = rnd.Range(0.0f, 6.2831853f), r = std::sqrt(std::max(0.0f, 1 - z * z));
      dir = {r * std::cos(a), r * std::sin(a), z};
      break;
    }
    case ParticleShape::Ring: {
      const float a = rnd.Range(0.0f, 6.2831853f);
      dir = {std::cos(a), std::sin(a), 0};
      break;
    }
  }
  // The slot may still hold a dead particle's data, so every field is written below.
  Particle& p = pool_[static_cast<size_t>(count_++)];
  Vector3 local = dir * (shape == ParticleShape::Ring ? shapeRadius : shapeRadius * rnd.value());
  Vector3 vel = dir * rnd.Range(minSpeed, maxSpeed);
  const Transform* t = transform();
  if (simulationSpace == ParticleSpace::World && t) {
    p.position = t->TransformPoint(local);
    p.velocity = t->TransformDirection(vel);
  } else {
    p.position = local;
    p.velocity = vel;
  }
  p.age = 0;
  // The floor keeps p.age / p.lifetime from dividing by zero.
  p.lifetime = std::max(0.01f, rnd.Range(minLifetime, maxLifetime));
  p.size = rnd.Range(minSize, maxSize);
  p.rotation = rnd.Range(0.0f, 360.0f);
  p.color = Color::Lerp(startColorA, startColorB, rnd.value());
}

void ParticleSystem::Emit(int n) {
  for (int i = 0; i < n; ++i) EmitOne();
}

void ParticleSystem::Simulate(float dt) {
  // Age and move the living particles; the dead are swapped out.
  const Vector3 gravity = Vector3{0, -9.81f, 0} * gravityModifier;
  const float keep = drag > 0 ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
  for (int i = 0; i < count_;) {
    Particle& p = pool_[static_cast<size_t>(i)];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The last living particle fills the gap, and i stays put so that it gets its own step. Slot
      // order is therefore not age order.
      p = pool_[static_cast<size_t>(--count_)];
      continue;
    }
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
    ++i;
  }
  if (!playing_) return;
  const float before = time_;
  time_ += dt;
  // Stops at the first burst that is not yet due, so bursts must be sorted by ascending time.
  for (; nextBurst_ < bursts.size() && bursts[nextBurst_].time <= time_; ++nextBurst_)
    if (bursts[nextBurst_].time >= before || before == 0) Emit(bursts[nextBurst_].count);
  if (rateOverTime > 0) {
    // Fractions carry over between steps: 10 per second over 0.25 s gives 2.5, which emits 2 and
    // leaves 0.5.
    emitAccumulator_ += rateOverTime * dt;
    while (emitAccumulator_ >= 1.0f) {
      EmitOne();
      emitAccumulator_ -= 1.0f;
    }
  }
  if (time_ >= duration) {
    if (looping) {
      time_ = std::fmod(time_, std::max(duration, 1e-3f));
      nextBurst_ = 0;
      for (; nextBurst_ < bursts.size() && bursts[nextBurst_].time < time_; ++nextBurst_) {
      }
    } else {
      // Only emission ends here; living particles go on moving until their lifetimes run out.
      playing_ = false;
    }
  }
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
  return p.color * Color::Lerp(colorOverLifetimeStart, colorOverLifetimeEnd, p.age / p.lifetime);
}

float ParticleSystem::CurrentSize(const Particle& p) const {
  const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  return p.size * (sizeOverLifetimeStart + (sizeOverLifetimeEnd - sizeOverLifetimeStart) * t);
}

void ParticleSystem::Update() {
  // Runs before the timed step, so the burst is moved to its final place before it starts to
  // travel.
  FollowStartPose();
  const Time& clock = engine().time();
  Simulate(useUnscaledTime ? clock.unscaledDeltaTime() : clock.deltaTime());
}

}  // namespace engine
