#pragma once
// A small particle system for bursts: splashes, blood, muzzle flashes, bullet hits, explosions.
//
// It plays from the start each time its object becomes active (playOnAwake), emits its bursts
// (and a steady rate, if any) over `duration`, and moves each particle with its start velocity and
// gravity. Colour and size change over each particle's life (start → end, multiplied with the
// particle's start colour and size). Particles are camera-facing quads, blended by the material's
// render mode (alpha unless the material is additive); with no texture a soft round dot is used.
// The particle storage is sized once (maxParticles; a copy is made with its storage sized), so
// playing, and a copy's first start, allocate nothing. Its random
// draws come from the render world's effects generator, never from the engine's shared one.
//
// A world-space system emits its first burst where its object stands when it starts; an object
// that is moved or turned later in that same frame (an effect pool hands out a copy, then the
// caller places it) takes the burst along, so the burst appears where it was placed.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"
#include "engine/render/color.h"
#include "engine/render/renderer.h"

namespace engine {

class Texture2D;

struct ParticleBurst {
  float time = 0;  // seconds after the start
  int count = 10;
};

// Ring: on a circle of shapeRadius around the object's forward axis, leaving outwards in the
// circle's plane (a shock ring when the forward axis points up).
enum class ParticleShape { Sphere, Hemisphere, Cone, Ring };
enum class ParticleSpace { World, Local };

struct Particle {
  Vector3 position;
  Vector3 velocity;
  float age;
  float lifetime;
  float size;
  float rotation;  // degrees
  Color color;
};

class ParticleSystem final : public ComponentBase<ParticleSystem, Renderer> {
 public:
  ParticleSystem() = default;
  ParticleSystem(const ParticleSystem& o);
  RendererKind kind() const override { return RendererKind::Particles; }

  // ---- settings ----
  float duration = 1.0f;
  bool looping = false;
  bool playOnAwake = true;
  float minLifetime = 0.4f, maxLifetime = 0.8f;
  float minSpeed = 2.0f, maxSpeed = 4.0f;
  float minSize = 0.1f, maxSize = 0.2f;
  Color startColorA = Color::white(), startColorB = Color::white();  // start colour: random between
  float gravityModifier = 0.0f;      // times the world's gravity (9.81 m/s² down)
  float drag = 0.0f;                 // velocity lost per second (fraction)
  float rateOverTime = 0.0f;         // particles per second besides the bursts
  std::vector<ParticleBurst> bursts{{0.0f, 10}};
  ParticleShape shape = ParticleShape::Sphere;
  float shapeRadius = 0.1f;
  float coneAngle = 25.0f;           // degrees around the object's forward axis
  ParticleSpace simulationSpace = ParticleSpace::World;
  Color colorOverLifetimeStart = Color::white(), colorOverLifetimeEnd = {1, 1, 1, 0};
  float sizeOverLifetimeStart = 1.0f, sizeOverLifetimeEnd = 1.0f;
  bool useUnscaledTime = false;
  // > 0: particles are drawn stretched along their motion, by this many seconds of their speed
  // (sparks, streaks, drops); 0: round quads.
  float velocityStretch = 0.0f;

  int maxParticles() const { return maxParticles_; }
  void set_maxParticles(int n);

  // ---- control ----
  void Play();
  void Stop(bool clear = false);
  void Clear() { count_ = 0; }
  // Emits `n` particles now (as many as there is room for; none while it belongs to no object).
  void Emit(int n);
  bool isPlaying() const { return playing_; }
  // Playing, or particles still alive.
  bool IsAlive() const { return playing_ || count_ > 0; }
  int particleCount() const { return count_; }
  const Particle* particles() const { return pool_.data(); }
  float time() const { return time_; }

  // Advances the system by dt seconds (Update does this with the frame time).
  void Simulate(float dt);

  // Colour and size of a particle now, after the over-life changes.
  Color CurrentColor(const Particle& p) const;
  float CurrentSize(const Particle& p) const;

  void OnEnable() override;
  void Update() override;
  void LateUpdate() override { FollowStartPose(); }

 private:
  void EmitOne();
  // Moves the particles of a burst started this frame with the object's pose since the start.
  void FollowStartPose();
  std::vector<Particle> pool_;
  int maxParticles_ = 200;
  int count_ = 0;
  float time_ = 0;
  float emitAccumulator_ = 0;
  size_t nextBurst_ = 0;
  bool playing_ = false;
  bool startPoseHeld_ = false;   // the first burst has not yet followed the object's pose
  Matrix4x4 startPose_;          // the object's position and rotation when it started
};

}  // namespace engine
